// The tariff step: builds the five tariff plans in the tariff-staging-table,
// moves tariff-count into the area, then copies the entries into area bytes
// 0 to 144 one per pass of the copy-index loop.
#ifndef ZORIVEL_LOAD_TARIFF_PLANS_H
#define ZORIVEL_LOAD_TARIFF_PLANS_H

namespace zorivel {

// First-call initialisation of the staging table (11 spaces and 18 zero
// bytes per entry) and of copy-index (0). No runtime call.
void tariff_initial_values();

// Writes area bytes 0 to 145; makes 37 moves through the runtime.
void tariff_step(unsigned char *area);

}  // namespace zorivel

#endif
