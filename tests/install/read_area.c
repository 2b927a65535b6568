/* Reads an image of COMMONMEMORY (the file that area_image writes) through
 * the installed <zorivel/commonmemory.h> alone: the names and offsets of its
 * field lists and its big-endian helpers. Checks every field of the area
 * against the value that a call of ZORIVEL leaves, as the tests' oracle
 * lists them: one "<record> <n> <field> <value>" a line (record
 * tariff-entry, cdr-entry or area; see tests/common/write_expected_area.cpp)
 * in the file that ZORIVEL_EXPECTED_VALUES names.
 * Usage: read_area IMAGE */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <zorivel/commonmemory.h>

/* The field called name in a list, or NULL. */
static const struct zorivel_field *find(const struct zorivel_field *fields, size_t count,
                                        const char *name) {
  size_t i;
  for (i = 0; i < count; ++i)
    if (strcmp(fields[i].name, name) == 0) return &fields[i];
  return NULL;
}

/* The area offset of field in entry n of record, or -1 when the record has
 * no such field or entry. */
static long locate(const char *record, unsigned n, const char *name,
                   const struct zorivel_field **field) {
  if (strcmp(record, "tariff-entry") == 0 && n >= 1 && n <= ZORIVEL_TARIFF_ENTRIES) {
    *field = find(zorivel_tariff_entry_fields, ZORIVEL_COUNT_OF_(zorivel_tariff_entry_fields),
                  name);
    return *field ? (long)(ZORIVEL_TARIFF_ENTRY(n) + (*field)->offset) : -1;
  }
  if (strcmp(record, "cdr-entry") == 0 && n >= 1 && n <= ZORIVEL_CDR_ENTRIES) {
    *field = find(zorivel_cdr_entry_fields, ZORIVEL_COUNT_OF_(zorivel_cdr_entry_fields), name);
    return *field ? (long)(ZORIVEL_CDR_ENTRY(n) + (*field)->offset) : -1;
  }
  if (strcmp(record, "area") == 0 && n == 0) {
    *field = find(zorivel_area_items, ZORIVEL_COUNT_OF_(zorivel_area_items), name);
    return *field && (*field)->kind != 0 ? (long)(*field)->offset : -1;
  }
  return -1;
}

int main(int argc, char **argv) {
  /* Every field once: each entry's fields, and the area's items but the
   * two tables. */
  const size_t fields = ZORIVEL_TARIFF_ENTRIES * ZORIVEL_COUNT_OF_(zorivel_tariff_entry_fields) +
                        ZORIVEL_CDR_ENTRIES * ZORIVEL_COUNT_OF_(zorivel_cdr_entry_fields) +
                        ZORIVEL_COUNT_OF_(zorivel_area_items) - 2;
  unsigned char area[ZORIVEL_AREA_SIZE + 1];
  char line[256], record[32], name[32];
  const char *values_name = getenv("ZORIVEL_EXPECTED_VALUES");
  size_t size, checked = 0;
  int faults = 0;
  FILE *image, *values;

  if (argc != 2 || values_name == NULL) {
    fprintf(stderr, "usage: ZORIVEL_EXPECTED_VALUES=FILE read_area IMAGE\n");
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
    fprintf(stderr, "%s: %lu bytes, expected %d\n", argv[1], (unsigned long)size,
            ZORIVEL_AREA_SIZE);
    return 1;
  }
  values = fopen(values_name, "r");
  if (values == NULL) {
    perror(values_name);
    return 2;
  }

  while (fgets(line, sizeof line, values) != NULL) {
    const struct zorivel_field *f = NULL;
    unsigned n;
    int at = 0;
    long offset;
    const char *value;

    line[strcspn(line, "\n")] = '\0';
    if (sscanf(line, "%31s %u %31s %n", record, &n, name, &at) != 3 || at == 0) {
      fprintf(stderr, "%s: cannot read the line \"%s\"\n", values_name, line);
      ++faults;
      continue;
    }
    value = line + at;
    offset = locate(record, n, name, &f);
    if (offset < 0) {
      fprintf(stderr, "%s %u %s: not in the layout\n", record, n, name);
      ++faults;
    } else if (f->kind == ZORIVEL_CHARACTERS) {
      if (strlen(value) != (size_t)f->width || memcmp(area + offset, value, f->width) != 0) {
        fprintf(stderr, "%s %u %s is \"%.*s\", expected \"%s\"\n", record, n, name, (int)f->width,
                (const char *)area + offset, value);
        ++faults;
      }
    } else {
      unsigned long want = strtoul(value, NULL, 10);
      unsigned long got = (unsigned long)zorivel_load_be(area + offset, f->width);
      if (got != want) {
        fprintf(stderr, "%s %u %s is %lu, expected %lu\n", record, n, name, got, want);
        ++faults;
      }
    }
    ++checked;
  }
  fclose(values);
  if (checked != fields) {
    fprintf(stderr, "%s: %lu fields, expected %lu\n", values_name, (unsigned long)checked,
            (unsigned long)fields);
    ++faults;
  }
  return faults == 0 ? 0 : 1;
}
