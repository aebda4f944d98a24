// Poster: the subject posterised into a few flat tones of a two-colour ink, with an ink outline.
#pragma once

#include "framework/ZIRora.h"

namespace poster {

class Poster : public framework::ZIRora {
public:
    Poster();
};

}  // namespace poster
