       *> COMMONMEMORY: the 577-byte EXTERNAL area that ZORIVEL loads
       *> and the programs of the billing application read.
       *>
       *> CALL "ZORIVEL" fills every byte of it: five tariff plans,
       *> their count, the count of call detail records, eight call
       *> detail records and the two trailer fields.
       *>
       *> One record, laid out byte for byte as the module writes it
       *> (the layout that area/commonmemory.h declares for C and C++):
       *>   bytes   0-144  CM-TARIFF-TABLE    5 entries of 29 bytes
       *>   byte      145  CM-TARIFF-COUNT    1-byte binary
       *>   byte      146  CM-CDR-COUNT       1-byte binary
       *>   bytes 147-570  CM-CDR-TABLE       8 entries of 53 bytes
       *>   bytes 571-572  CM-TRAILER-FIELD-1 2-byte binary
       *>   bytes 573-576  CM-TRAILER-FIELD-2 four X"00" bytes
       *>
       *> Binary fields are USAGE COMP (BINARY): unsigned, most
       *> significant byte first, and as wide as the compiler's default
       *> configuration makes them (binary-size 1-2-4-8,
       *> binary-byteorder big-endian): PIC 99 takes 1 byte, PIC 9(4)
       *> 2 bytes and PIC 9(9) 4 bytes. Do not compile programs that
       *> use this record with a configuration or option that changes
       *> binary-size or binary-byteorder (-std=ibm or -std=mf, say, or
       *> -fbinary-size=2-4-8); COMP-5 would be native byte order.
       *>
       *> The text lies in columns 8 to 72 with columns 1 to 7 blank,
       *> so the same file serves both source formats:
       *>   fixed format (cobc default):  COPY COMMONMEMORY.
       *>   free format (cobc -free, or >>SOURCE FORMAT IS FREE):
       *>                                 COPY COMMONMEMORY.
       *> written in WORKING-STORAGE, with the folder of this file
       *> named to cobc by -I <folder> or in COB_COPY_DIR.
       *> The record is EXTERNAL: it takes no VALUE clauses, and every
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
