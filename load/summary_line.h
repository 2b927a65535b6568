// The summary line: one display of the two count bytes as they stand in the
// area, "ZORIVEL: tariff=05 cdrs=08 loaded" after a normal call.
#ifndef ZORIVEL_LOAD_SUMMARY_LINE_H
#define ZORIVEL_LOAD_SUMMARY_LINE_H

namespace zorivel {

// Reads area bytes 145 and 146; one cob_display to standard output.
void summary_line(unsigned char *area);

}  // namespace zorivel

#endif
