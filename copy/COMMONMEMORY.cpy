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
       *> Binary fields are unsigned, most significant byte first: the
       *> counts BINARY-CHAR UNSIGNED (1 byte under any binary size;
       *> DISPLAY shows 3 digits, 005: MOVE to a PIC 99 item for two),
       *> the others BINARY (COMP is packed decimal under -std=gcos).
       *> Compile settings (the README has the table):
       *>  - right under the default configuration, -std=cobol2002,
       *>    cobol2014, ibm, mvs, bs2000, gcos, mf, rm, acu, realia,
       *>    mf-strict and bs2000-strict, any -fbinary-size, -fnotrunc,
       *>    and fixed, free or variable source format;
       *>  - -std=cobol85, xopen and the other -strict dialects refuse
       *>    BINARY-CHAR (a syntax error at CM-TARIFF-COUNT): add
       *>    -freserved=BINARY-CHAR -freserved=UNSIGNED to their cobc;
       *>  - -fbinary-byteorder=native reads the 2- and 4-byte fields
       *>    in the wrong order on little-endian machines and nothing
       *>    refuses it: never compile a program that copies this file
       *>    with it (COMP-5 would be just as wrong).
       *> After its first CALL a program can check that CM-TARIFF-COUNT,
       *> CM-CDR-COUNT and CM-TRAILER-FIELD-1 read 5, 8 and 5: the
       *> runtime only warns about a record longer than 577 bytes.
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
                   15  CM-TARIFF-VALUE-1     PIC 9(9) BINARY.
                   15  CM-TARIFF-VALUE-2     PIC 9(4) BINARY.
                   15  CM-TARIFF-VALUE-3     PIC 9(9) BINARY.
                   15  CM-TARIFF-VALUE-4     PIC 9(4) BINARY.
                   15  CM-TARIFF-VALUE-5     PIC 9(4) BINARY.
                   15  CM-TARIFF-VALUE-6     PIC 9(4) BINARY.
                   15  CM-TARIFF-VALUE-7     PIC 9(4) BINARY.
       *>   How many of the entries above are loaded (5). A syntax
       *>   error here: add -freserved=BINARY-CHAR -freserved=UNSIGNED.
           05  CM-TARIFF-COUNT               BINARY-CHAR UNSIGNED.
       *>   How many of the call detail records below are loaded (8).
           05  CM-CDR-COUNT                  BINARY-CHAR UNSIGNED.
       *>   The call detail records.
           05  CM-CDR-TABLE.
               10  CM-CDR-ENTRY OCCURS 8 TIMES.
                   15  CM-CDR-ID             PIC X(10).
                   15  CM-CALLING-NUMBER     PIC X(11).
                   15  CM-CALLED-NUMBER      PIC X(11).
       *>           YYYYMMDDhhmmss
                   15  CM-START-TIME         PIC X(14).
                   15  CM-CDR-QUANTITY       PIC 9(9) BINARY.
                   15  CM-CDR-TYPE           PIC X(2).
                   15  CM-CDR-FLAG           PIC X.
           05  CM-TRAILER-FIELD-1            PIC 9(4) BINARY.
       *>   Always four X"00" bytes; compare with LOW-VALUES.
           05  CM-TRAILER-FIELD-2            PIC X(4).
