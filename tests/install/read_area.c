/* Reads an image of COMMONMEMORY (the file that area_image writes) through
 * the installed <zorivel/commonmemory.h> alone: the offsets of its field
 * lists and its big-endian helpers. Checks a sample of fields of every kind
 * against the values that a call of ZORIVEL leaves. Usage: read_area FILE */
#include <stdio.h>
#include <string.h>

#include <zorivel/commonmemory.h>

struct binary_case {
  const char *what;
  size_t offset;
  size_t width;
  uint32_t value;
};

struct text_case {
  const char *what;
  size_t offset;
  const char *text; /* exactly as wide as the field */
};

int main(int argc, char **argv) {
  static const struct binary_case binaries[] = {
      {"tariff-count", ZORIVEL_TARIFF_COUNT, ZORIVEL_TARIFF_COUNT_WIDTH, 5},
      {"cdr-count", ZORIVEL_CDR_COUNT, ZORIVEL_CDR_COUNT_WIDTH, 8},
      {"tariff-entry 1 tariff-value-1", ZORIVEL_TARIFF_ENTRY(1) + ZORIVEL_TARIFF_VALUE_1,
       ZORIVEL_TARIFF_VALUE_1_WIDTH, 3000},
      {"tariff-entry 3 tariff-value-3", ZORIVEL_TARIFF_ENTRY(3) + ZORIVEL_TARIFF_VALUE_3,
       ZORIVEL_TARIFF_VALUE_3_WIDTH, 120000},
      {"tariff-entry 5 tariff-value-5", ZORIVEL_TARIFF_ENTRY(5) + ZORIVEL_TARIFF_VALUE_5,
       ZORIVEL_TARIFF_VALUE_5_WIDTH, 150},
      {"cdr-entry 1 cdr-quantity", ZORIVEL_CDR_ENTRY(1) + ZORIVEL_CDR_QUANTITY,
       ZORIVEL_CDR_QUANTITY_WIDTH, 120},
      {"cdr-entry 8 cdr-quantity", ZORIVEL_CDR_ENTRY(8) + ZORIVEL_CDR_QUANTITY,
       ZORIVEL_CDR_QUANTITY_WIDTH, 1800},
      {"trailer-field-1", ZORIVEL_TRAILER_FIELD_1, ZORIVEL_TRAILER_FIELD_1_WIDTH, 5},
      {"trailer-field-2", ZORIVEL_TRAILER_FIELD_2, ZORIVEL_TRAILER_FIELD_2_WIDTH, 0},
  };
  static const struct text_case texts[] = {
      {"tariff-entry 5 plan-code", ZORIVEL_TARIFF_ENTRY(5) + ZORIVEL_PLAN_CODE, "P05"},
      {"tariff-entry 3 plan-name", ZORIVEL_TARIFF_ENTRY(3) + ZORIVEL_PLAN_NAME, "UNLIMIT "},
      {"cdr-entry 8 called-number", ZORIVEL_CDR_ENTRY(8) + ZORIVEL_CALLED_NUMBER,
       "86135005550"},
      {"cdr-entry 6 cdr-flag", ZORIVEL_CDR_ENTRY(6) + ZORIVEL_CDR_FLAG, "Y"},
  };
  unsigned char area[ZORIVEL_AREA_SIZE + 1];
  size_t size, i;
  int faults = 0;
  FILE *image;

  if (argc != 2) {
    fprintf(stderr, "usage: read_area FILE\n");
    return 2;
  }
  image = fopen(argv[1], "rb");
  if (image == NULL) {
    perror(argv[1]);
    return 2;
  }
  size = fread(area, 1, sizeof area, image);
  fclose(image);
  if (size != ZORIVEL_AREA_SIZE) {
    fprintf(stderr, "%s: %zu bytes, expected %d\n", argv[1], size, ZORIVEL_AREA_SIZE);
    return 1;
  }

  for (i = 0; i < sizeof binaries / sizeof binaries[0]; ++i) {
    const struct binary_case *c = &binaries[i];
    uint32_t got = zorivel_load_be(area + c->offset, c->width);
    if (got != c->value) {
      fprintf(stderr, "%s is %lu, expected %lu\n", c->what, (unsigned long)got,
              (unsigned long)c->value);
      ++faults;
    }
  }
  for (i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
    const struct text_case *c = &texts[i];
    if (memcmp(area + c->offset, c->text, strlen(c->text)) != 0) {
      fprintf(stderr, "%s is not \"%s\"\n", c->what, c->text);
      ++faults;
    }
  }
  /* The 2-byte helper on the odd offset of the first tariff-value-2. */
  if (zorivel_load_be16(area + ZORIVEL_TARIFF_ENTRY(1) + ZORIVEL_TARIFF_VALUE_2) != 20) {
    fprintf(stderr, "tariff-entry 1 tariff-value-2 is not 20\n");
    ++faults;
  }
  return faults == 0 ? 0 : 1;
}
