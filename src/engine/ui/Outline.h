#pragma once
// Four shadows around the graphic (±x, ±y of the effect distance): an outline in the effect colour.
#include "engine/ui/Shadow.h"

namespace rf::engine {

class Outline : public Shadow {
  public:
    Outline() = default;
    const char* KindName() const override { return "Outline"; }
    std::unique_ptr<Component> Clone() const override;

  protected:
    Outline(const Outline&) = default;
};

}  // namespace rf::engine
