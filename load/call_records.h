// The call detail records and trailer: writes cdr-count, the eight records
// and both trailer fields straight into area bytes 146 to 576.
#ifndef ZORIVEL_LOAD_CALL_RECORDS_H
#define ZORIVEL_LOAD_CALL_RECORDS_H

namespace zorivel {

// First-call initialisation of trailer-source: a move of 5 (00 05).
void trailer_initial_value();

// Writes area bytes 146 to 576; makes 9 moves through the runtime.
void call_records_step(unsigned char *area);

}  // namespace zorivel

#endif
