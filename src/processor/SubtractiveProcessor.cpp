/*
 * Instantiates the engine and the shared processor here, so that the header's users needn't.
 */
#include "processor/SubtractiveProcessor.h"

#include "processor/CommonSynthProcessorImpl.h"
#include "processor/engine/SubtractiveSynthTraits.h"

namespace zarvo
{

template class SynthEngine<SubtractiveSynthTraits>;
template class CommonSynthProcessor<SubtractiveSynthTraits>;

} // namespace zarvo
