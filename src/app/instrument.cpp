// Start-up of the run-wide record.
#include "app/instrument.h"

namespace morsello {

void InitInstrument(Instrument& instrument) {
    InitParameterStore(instrument.params);
    InitGrainEngine(instrument.engine);
    SelectTestTone(instrument.engine, instrument.outputFormat, true);
}

}  // namespace morsello
