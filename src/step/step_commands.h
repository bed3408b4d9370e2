// The build's own commands, read and rewritten: a version source's compile
// as the build runs it, made into the compile that the link runs after the
// bump; the link with the version objects in place of the build's; the
// dependency file a compile writes, without the headers that the bump
// writes. Pure functions over arguments and text: nothing here runs,
// opens or prints.
//
// What the generators write changes from one CMake release to the next;
// tests/step_commands.table holds their commands, recorded from each
// version and generator, with what each must become.
#ifndef QUORBEL_STEP_COMMANDS_H
#define QUORBEL_STEP_COMMANDS_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "step_data.h"

using Arguments = std::vector<std::string>;

// `path` taken from `base` where it is relative, with "." and ".." resolved
// as written.
std::string absolutePath(std::string_view base, std::string_view path);

// A path's folder and its last part.
std::string folderOf(std::string_view path);
std::string fileNameOf(std::string_view path);

// The words of a response file (@file) as GCC and Clang read them: white
// space between words, and within a word '…', "…" and \ quoting.
std::vector<std::string> responseFileWords(std::string_view text);

// The text of a response file that those compilers read back as `words`.
std::string responseFileText(const std::vector<std::string>& words);

// The object that the link takes in place of the build's `object`: beside
// it, ".version" before its extension.
std::string versionObjectOf(std::string_view object);

// `arguments` with `from` replaced by `to` in each argument that is `from`,
// or that ends in it after an option glued to it (-o<object>, -MF<file>).
Arguments withPathReplaced(Arguments arguments, std::string_view from, std::string_view to);

// The dependency file that a compile writes (-MF <file>), or "".
std::string depfileOf(const Arguments& arguments);

// Whether the command compiles a source into `object`: -c and -o <object>,
// and a dependency file, where it writes one, for that object (-MT names it,
// or its path from the top of the build tree). A scan for C++ modules names
// the object too, for another output (-MT <scan>).
bool compilesInto(const Arguments& arguments, std::string_view object);

// A version source's compile made into one that only preprocesses it, to
// the null device: what it reads then goes into its dependency file as the
// build expects, and costs no compile. False where the command has no -c
// and -o <object> to rewrite.
bool preprocessingOnly(Arguments& arguments, std::string_view object, std::string_view nullDevice);

// The dependency file's text without the files that `isBumped` names (each
// as written, and the compile's folder to resolve it from), in the rules
// that list what their targets read and in the empty rules that -MP adds.
std::string depfileWithout(std::string_view text,
                           const std::function<bool(const std::string&)>& isBumped);

// The compile that the link runs after the bump: the build's own, into the
// version object and its dependency file, and of `source` where the build
// compiled a stand-in (a resource script's).
Arguments versionCompile(const CompileRecord& record, std::string_view versionObject,
                         std::string_view source);

// Reads a response file that a command names (the path after its "@"),
// false where there is none.
using ResponseFileReader = std::function<bool(const std::string& path, std::string& content)>;

// The words that a link command names: its arguments, and the words of the
// response files among them.
std::vector<std::string> linkWords(const Arguments& arguments, const ResponseFileReader& read);

// A command to run, and the response files to write for it first: each
// one's path and text.
struct CommandWithFiles {
  Arguments arguments;
  std::vector<std::pair<std::string, std::string>> responseFiles;
};

// A link command with the version objects in place of the build's objects
// `objects` (as the command names them), in its arguments and in copies of
// its response files (each the file's path with ".quorbel" after it).
CommandWithFiles linkWithVersionObjects(const Arguments& arguments, const std::vector<std::string>& objects,
                                   const ResponseFileReader& read);

// A version source's compile with the response files that the build ran it
// with written again beside the version object ("<object>.rsp0" and on):
// Ninja deletes a compile's own once it has run.
CommandWithFiles withRecordedResponseFiles(Arguments arguments, const CompileRecord& record,
                                           std::string_view versionObject);

// The compile of `source` from a copy of it (`copy`) that stands in a folder
// of its own beside copies of the headers: -iquote keeps the copy's other
// quoted includes looking first where the source's did. False where it
// cannot be shown to hold: a command that sets quote folders of its own, or
// that does not name the source as one argument.
bool compileFromCopy(Arguments& arguments, std::string_view source, std::string_view copy);

// The names in the quoted #include lines of a source's text, in order.
std::vector<std::string> quotedIncludes(std::string_view text);

// Whether the name goes up before it goes down, in plain parts ("../x.h",
// "a/b.h", not "./x.h" or "a/../b.h"): a copy of the header can stand at it.
bool isPlainRelativeName(std::string_view name);

#endif  // QUORBEL_STEP_COMMANDS_H
