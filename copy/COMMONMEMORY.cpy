       *> COMMONMEMORY: the 577-byte EXTERNAL area that ZORIVEL loads
       *> and the programs of the billing application read.
       *>
       *> CALL "ZORIVEL" fills every byte of it: five tariff plans,
       *> their count, the count of call detail records, eight call
       *> detail records and the two trailer fields.
       *>
       *> The record is laid out byte for byte as the module writes it
       *> (C and C++ readers: <zorivel/commonmemory.h>):
       *>   bytes   0-144  CM-TARIFF-TABLE    5 entries of 29 bytes
       *>   byte      145  CM-TARIFF-COUNT    1-byte binary
       *>   byte      146  CM-CDR-COUNT       1-byte binary
       *>   bytes 147-570  CM-CDR-TABLE       8 entries of 53 bytes
       *>   bytes 571-572  CM-TRAILER-FIELD-1 2-byte binary
       *>   bytes 573-576  CM-TRAILER-FIELD-2 four X"00" bytes
       *> No field is aligned: binary fields start at odd bytes too.
       *>
       *> Binary fields are USAGE COMP: unsigned, most significant byte
       *> first. cobc's default configuration (binary-size 1-2-4-8,
       *> binary-byteorder big-endian) gives PIC 99 COMP 1 byte,
       *> PIC 9(4) COMP 2 bytes and PIC 9(9) COMP 4 bytes, the widths of
       *> the area (-std=mf gives the same). A configuration whose
       *> binary-size is 2-4-8 (-std=ibm, mvs, bs2000, gcos, rm or
       *> realia, or -fbinary-size=2-4-8) makes PIC 99 COMP 2 bytes and
       *> moves every later field: do not use one with this record.
       *> COMP-5 would be in the host's byte order, wrong on
       *> little-endian machines.
       *>
       *> Columns 1 to 7 are blank and the text stays within columns
       *> 8 to 72, so the same file serves both source formats. In
       *> WORKING-STORAGE write, in a fixed-format program (cobc's
       *> default), from column 8 on:
       *>        COPY COMMONMEMORY.
       *> and in a free-format program (cobc -free, or after
       *> >>SOURCE FORMAT IS FREE), in any column:
       *>     COPY COMMONMEMORY.
       *> and name the folder of this file to cobc with -I <folder> or
       *> in COB_COPY_DIR (installed: <prefix>/share/zorivel/copy).
       *> The record is EXTERNAL: it takes no VALUE clause, and every
       *> program of the run unit that declares it shares its bytes.
       01  COMMONMEMORY EXTERNAL.
       *>   The tariff plans P01 to P05.
           05  CM-TARIFF-TABLE.
               10  CM-TARIFF-ENTRY OCCURS 5 TIMES.
                   15  CM-PLAN-CODE          PIC X(3).
                   15  CM-PLAN-NAME          PIC X(8).
                   15  CM-TARIFF-VALUE-1     PIC 9(9) COMP.
                   15  CM-TARIFF-VALUE-2     PIC 9(4) COMP.
                   15  CM-TARIFF-VALUE-3     PIC 9(9) COMP.
                   15  CM-TARIFF-VALUE-4     PIC 9(4) COMP.
                   15  CM-TARIFF-VALUE-5     PIC 9(4) COMP.
                   15  CM-TARIFF-VALUE-6     PIC 9(4) COMP.
                   15  CM-TARIFF-VALUE-7     PIC 9(4) COMP.
       *>   How many of the entries above are loaded (5).
           05  CM-TARIFF-COUNT               PIC 99 COMP.
       *>   How many of the call detail records below are loaded (8).
           05  CM-CDR-COUNT                  PIC 99 COMP.
       *>   The call detail records.
           05  CM-CDR-TABLE.
               10  CM-CDR-ENTRY OCCURS 8 TIMES.
                   15  CM-CDR-ID             PIC X(10).
                   15  CM-CALLING-NUMBER     PIC X(11).
                   15  CM-CALLED-NUMBER      PIC X(11).
       *>           YYYYMMDDhhmmss
                   15  CM-START-TIME         PIC X(14).
                   15  CM-CDR-QUANTITY       PIC 9(9) COMP.
                   15  CM-CDR-TYPE           PIC X(2).
                   15  CM-CDR-FLAG           PIC X.
           05  CM-TRAILER-FIELD-1            PIC 9(4) COMP.
       *>   Always four X"00" bytes; compare with LOW-VALUES.
           05  CM-TRAILER-FIELD-2            PIC X(4).
