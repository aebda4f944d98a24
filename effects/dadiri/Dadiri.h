// Dadiri: a stylised digital corruption of the subject.
#pragma once

#include "framework/ZIRora.h"

namespace dadiri {

class Dadiri : public framework::ZIRora {
public:
    Dadiri();
    ~Dadiri() override;
};

}  // namespace dadiri
