      *> The check that the README gives a program for its first CALL
      *> of ZORIVEL: the counts and trailer-field-1 read as the module
      *> wrote them (5, 8 and 5), or the program's record is laid out
      *> other than the area (another copybook, a 2-4-8 COMP count,
      *> -fbinary-byteorder=native), and the run stops with status 1.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. FIRSTCALLCHECK.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY COMMONMEMORY.
       PROCEDURE DIVISION.
           CALL "ZORIVEL"
           IF CM-TARIFF-COUNT NOT = 5 OR CM-CDR-COUNT NOT = 8
              OR CM-TRAILER-FIELD-1 NOT = 5
               DISPLAY "COMMONMEMORY does not match ZORIVEL's layout"
                   UPON SYSERR
               STOP RUN WITH ERROR STATUS 1
           END-IF
           STOP RUN.
