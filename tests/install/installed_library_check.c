/*
 * A program of another project, built against an installed Ridgel (through
 * pkg-config or the CMake package): two impressions of one finger match and
 * an impression of another finger does not; after RdCapInitialize the
 * process maps the library and CapPluginNorvel.so from the same installed
 * folder.
 *   installed_library_check LIBDIR FINGER1_A.pgm FINGER1_B.pgm FINGER2.pgm
 * LIBDIR is the installed library folder with its links resolved. Exit
 * status 0 when every check holds, 1 otherwise.
 */
#include <ridgel/ridgel.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kResolution = 500, kMaxSide = 4096, kTemplateCapacity = 64 * 1024 };

typedef struct GreyImage {
  int width;
  int height;
  unsigned char* pixels;
} GreyImage;

/* Skips white space and '#' comments, then reads a decimal header number. */
static int readHeaderNumber(FILE* file, int* value) {
  int c = fgetc(file);
  for (;;) {
    if (c == '#') {
      while (c != EOF && c != '\n') c = fgetc(file);
    } else if (c != EOF && isspace(c)) {
      c = fgetc(file);
    } else {
      break;
    }
  }
  int v = 0, digits = 0;
  while (c != EOF && isdigit(c) && digits < 6) {
    v = v * 10 + (c - '0');
    ++digits;
    c = fgetc(file);
  }
  *value = v;
  /* The byte after the number is the single white space that ends it. */
  return digits > 0 && c != EOF && isspace(c);
}

/* Reads a binary 8-bit PGM (P5) file of at most kMaxSide x kMaxSide pixels. */
static int readPgm(const char* path, GreyImage* image) {
  image->pixels = NULL;
  FILE* file = fopen(path, "rb");
  if (file == NULL) {
    fprintf(stderr, "%s: cannot be opened\n", path);
    return 0;
  }
  int maxValue = 0;
  int ok = fgetc(file) == 'P' && fgetc(file) == '5' && readHeaderNumber(file, &image->width) &&
           readHeaderNumber(file, &image->height) && readHeaderNumber(file, &maxValue) &&
           maxValue == 255 && image->width > 0 && image->width <= kMaxSide && image->height > 0 &&
           image->height <= kMaxSide;
  if (ok) {
    const size_t size = (size_t)image->width * (size_t)image->height;
    image->pixels = malloc(size);
    ok = image->pixels != NULL && fread(image->pixels, 1, size, file) == size;
  }
  fclose(file);
  if (!ok) fprintf(stderr, "%s: not a readable 8-bit binary PGM file\n", path);
  return ok;
}

/* Extracts the template of one PGM file into tpt (kTemplateCapacity bytes). */
static int extractFile(const char* path, unsigned char* tpt) {
  GreyImage image;
  if (!readPgm(path, &image)) {
    free(image.pixels);
    return 0;
  }
  int size = kTemplateCapacity;
  const int quality =
      RdExtract(image.pixels, image.width, image.height, kResolution, tpt, &size, 0);
  free(image.pixels);
  if (quality < 0) fprintf(stderr, "%s: RdExtract returned %d\n", path, quality);
  return quality >= 0;
}

static int checkMatching(const char* sameA, const char* sameB, const char* other) {
  static unsigned char a[kTemplateCapacity], b[kTemplateCapacity], c[kTemplateCapacity];
  if (RdInitialize() != RD_OK) {
    fprintf(stderr, "RdInitialize failed\n");
    return 0;
  }
  int ok = extractFile(sameA, a) && extractFile(sameB, b) && extractFile(other, c);
  if (ok) {
    int genuineScore = -1, impostorScore = -1;
    const int genuine = RdVerify(b, a, &genuineScore, 0);
    const int impostor = RdVerify(c, a, &impostorScore, 0);
    printf("one finger: %d (score %d), two fingers: %d (score %d)\n", genuine, genuineScore,
           impostor, impostorScore);
    ok = genuine == RD_MATCH && impostor == RD_OK;
    if (!ok) fprintf(stderr, "expected a match of one finger and no match of two fingers\n");
  }
  RdFinalize();
  return ok;
}

static void ignoreStatus(const char* idSensor, int event) {
  (void)idSensor;
  (void)event;
}

/* Whether /proc/self/maps maps a file whose name begins with namePrefix from folder. */
static int mappedFrom(const char* folder, const char* namePrefix) {
  FILE* maps = fopen("/proc/self/maps", "r");
  if (maps == NULL) return 0;
  static char line[8192];
  const size_t folderLength = strlen(folder);
  int found = 0;
  while (!found && fgets(line, sizeof line, maps) != NULL) {
    const char* path = strchr(line, '/');
    if (path == NULL) continue;
    const char* name = strrchr(path, '/') + 1;
    found = (size_t)(name - path) == folderLength + 1 && strncmp(path, folder, folderLength) == 0 &&
            strncmp(name, namePrefix, strlen(namePrefix)) == 0;
  }
  fclose(maps);
  return found;
}

static int checkPluginLoaded(const char* libraryFolder) {
  const int rc = RdCapInitialize(ignoreStatus);
  if (rc != RD_OK) {
    fprintf(stderr, "RdCapInitialize returned %d\n", rc);
    return 0;
  }
  const int library = mappedFrom(libraryFolder, "libridgeljava.so");
  const int plugin = mappedFrom(libraryFolder, "CapPluginNorvel.so");
  RdCapFinalize();
  if (!library) fprintf(stderr, "libridgeljava.so is not loaded from %s\n", libraryFolder);
  if (!plugin) fprintf(stderr, "CapPluginNorvel.so is not loaded from %s\n", libraryFolder);
  return library && plugin;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: installed_library_check LIBDIR FINGER1_A.pgm FINGER1_B.pgm FINGER2.pgm\n");
    return 2;
  }
  const int matching = checkMatching(argv[2], argv[3], argv[4]);
  const int plugin = checkPluginLoaded(argv[1]);
  return matching && plugin ? 0 : 1;
}
