/* The floor for one run of the job: only the system calls it needs, and no
 * file emptied. Opens the header and tmpfile.txt without emptying either,
 * reads the header's first line, writes the five new lines over
 * tmpfile.txt's old bytes and cuts it to length, then does the same to the
 * header. Skips tokens 1 and 2, keeps 3 to 5, adds one to the 6th. No checks
 * beyond what the system calls return: a yardstick, not a tool. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv) {
  static char line[4096], out[8192];
  if (argc < 2) return 1;
  int header = open(argv[1], O_RDWR);
  int tmp = open("tmpfile.txt", O_RDWR | O_CREAT, 0666);
  if (header < 0 || tmp < 0) return 2;
  ssize_t n = read(header, line, sizeof line - 1);
  if (n <= 0) return 4;
  line[n] = '\0';
  line[strcspn(line, "\n")] = '\0';

  const char *token[6];
  size_t length[6];
  int count = 0;
  for (char *p = line; count < 6 && *p;) {
    p += strspn(p, ", ");
    if (!*p) break;
    token[count] = p;
    length[count] = strcspn(p, ", ");
    p += length[count++];
  }
  if (count < 6) return 4;
  int size = 0;
  static const char *prefix[4] = {"#define FILEVER        ", "#define PRODUCTVER     ",
                                  "#define STRFILEVER     \"", "#define STRPRODUCTVER  \""};
  for (int i = 0; i < 4; ++i) {
    size += snprintf(out + size, sizeof out - (size_t)size, "%s%.*s,%.*s,%.*s,%d%s\n", prefix[i],
                     (int)length[2], token[2], (int)length[3], token[3], (int)length[4],
                     token[4], atoi(token[5]) + 1, i < 2 ? "" : "\\0\"");
  }
  out[size++] = '\n';
  if (pwrite(tmp, out, (size_t)size, 0) != size || ftruncate(tmp, size) != 0 || close(tmp) != 0) {
    return 4;
  }
  if (pwrite(header, out, (size_t)size, 0) != size || ftruncate(header, size) != 0 ||
      close(header) != 0) {
    return 3;
  }
  return 0;
}
