// Temporary: the literal recognizers until the fast ones are in.
#include "engine/recognizers.h"

std::unique_ptr<TRecognizers> MakeFastRecognizers(const TGrammar& grammar) { return MakeLiteralRecognizers(grammar); }
