/* The floor of a durable save, for bench/run: reads FILE whole, writes it to
 * a temporary file beside it, syncs the temporary, renames it over FILE and
 * syncs the directory. This is the least work the editor's SAV does on a
 * file it has loaded; the bench compares load+SAV+Q with it.
 *
 *   durable_write FILE
 */
#define _POSIX_C_SOURCE 200809L

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int fail(const char* what, const char* name) {
  perror(name);
  fprintf(stderr, "durable_write: cannot %s\n", what);
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: durable_write FILE\n");
    return 2;
  }
  const char* target = argv[1];
  int in = open(target, O_RDONLY);
  if (in < 0) return fail("read", target);
  size_t size = 0, room = 1 << 20;
  char* bytes = malloc(room);
  for (;;) {
    if (size == room && bytes != NULL) bytes = realloc(bytes, room *= 2);
    if (bytes == NULL) return fail("hold the file", target);
    ssize_t got = read(in, bytes + size, room - size);
    if (got < 0) return fail("read", target);
    if (got == 0) break;
    size += (size_t)got;
  }
  close(in);

  size_t nameLength = strlen(target);
  char* temporary = malloc(nameLength + 5);
  if (temporary == NULL) return fail("name the temporary", target);
  memcpy(temporary, target, nameLength);
  memcpy(temporary + nameLength, ".tmp", 5);
  int out = open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (out < 0) return fail("make the temporary", temporary);
  for (size_t done = 0; done < size;) {
    ssize_t put = write(out, bytes + done, size - done);
    if (put <= 0) return fail("write", temporary);
    done += (size_t)put;
  }
  if (fsync(out) != 0) return fail("sync", temporary);
  if (close(out) != 0) return fail("close", temporary);
  if (rename(temporary, target) != 0) return fail("rename", temporary);

  /* The directory of the target: its name up to the last slash. */
  const char* slash = strrchr(target, '/');
  char* directory = strdup(slash == NULL ? "." : target);
  if (directory == NULL) return fail("name the directory", target);
  if (slash != NULL) directory[slash == target ? 1 : slash - target] = '\0';
  int dir = open(directory, O_RDONLY | O_DIRECTORY);
  if (dir < 0 || fsync(dir) != 0) return fail("sync the directory", directory);
  close(dir);
  return 0;
}
