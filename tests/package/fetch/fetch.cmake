include(FetchContent)
FetchContent_Declare(quorbel
  GIT_REPOSITORY https://example.org/quorbel.git   # where your copy of Quorbel lives
  GIT_TAG main)                                     # or a commit, to pin it
FetchContent_MakeAvailable(quorbel)
