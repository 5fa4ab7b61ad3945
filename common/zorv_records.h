// Helpers for the platform's records, shared by the libraries.
#pragma once

namespace zorv {

// A zeroed record with its dwSize set, as the platform checks it.
template <class Record>
Record sized_record() {
  Record r{};
  r.dwSize = sizeof(Record);
  return r;
}

}  // namespace zorv
