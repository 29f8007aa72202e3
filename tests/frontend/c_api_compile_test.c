/* Compiled as C: the public header is plain C and the exports link. */
#include "ridgel/ridgel.h"

#include <stdio.h>
#include <string.h>

int main(void) {
  char text[8];
  unsigned int length = sizeof text;
  unsigned char major = 0, minor = 0;
  if (RdEncodeBase64("abc", 3, text, &length) != RD_OK || length != 4 ||
      memcmp(text, "YWJj", 4) != 0) {
    fprintf(stderr, "RdEncodeBase64 failed\n");
    return 1;
  }
  if (RdGetRidgelVersion(&major, &minor) != RD_OK || major != 6 || minor != 0) {
    fprintf(stderr, "RdGetRidgelVersion failed\n");
    return 1;
  }
  return 0;
}
