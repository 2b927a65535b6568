      *> The end of every driver of CHECKAREA (area_values.cob,
      *> call_cancel.cob, no_using.cob): the run ends with status 1
      *> when one of its checks failed, 0 otherwise. STOP RUN WITH
      *> ERROR STATUS sets the status in every dialect, RETURN-CODE
      *> only in those that have the register (and a plain STOP RUN
      *> ends with the RETURN-CODE of the last CALL, 0).
           IF WS-MISMATCHES NOT = 0
               STOP RUN WITH ERROR STATUS 1
           END-IF
           STOP RUN.
