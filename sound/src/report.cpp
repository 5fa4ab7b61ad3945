// DirectSound's results by the names its header gives them.
#include "report.h"

namespace zorv {
namespace {

// Turns a DirectSound result into text for failure reports by looking it up in a table that pairs
// error codes with their names.
const NamedCode kDirectSoundErrors[] = {
    ZORV_NAMED_CODE(DSERR_INVALIDPARAM),
    ZORV_NAMED_CODE(DSERR_OUTOFMEMORY),
    ZORV_NAMED_CODE(DSERR_UNSUPPORTED),
    ZORV_NAMED_CODE(DSERR_NOAGGREGATION),
    ZORV_NAMED_CODE(DSERR_GENERIC),
    ZORV_NAMED_CODE(DSERR_ALLOCATED),
    ZORV_NAMED_CODE(DSERR_CONTROLUNAVAIL),
    ZORV_NAMED_CODE(DSERR_INVALIDCALL),
    ZORV_NAMED_CODE(DSERR_PRIOLEVELNEEDED),
    ZORV_NAMED_CODE(DSERR_NODRIVER),
    ZORV_NAMED_CODE(DSERR_ALREADYINITIALIZED),
    ZORV_NAMED_CODE(DSERR_BUFFERLOST),
};

}  // namespace

// DSERR_BADFORMAT, for example, has no table entry, so it is reported as a hex number.
CodeText dsound_error(HRESULT hr) { return code_text(hr, kDirectSoundErrors); }

}  // namespace zorv
