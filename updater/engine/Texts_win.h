// Every text Patchling shows, and three layout values, by id: from the language
// file's override when it defines the id, else from the string table.
#pragma once

namespace patchling {

// The returned text stays valid until the process ends. An unknown id gives "".
const char* LoadText(int id);

// Forgets the table, so the next LoadText reads the language file again.
void ResetTextsForTesting();

}  // namespace patchling
