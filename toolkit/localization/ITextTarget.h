#pragma once
// Anything that shows a line of text. Label widgets (the text wrapper of the UI toolkit)
// implement it next to their Component base, so a LocalizedText finds its label with
// GetComponent<ITextTarget>() on its own scene object.
#include <string>

namespace Kesto::Toolkit::UI {

class ITextTarget {
public:
  virtual ~ITextTarget() = default;
  virtual void SetText(const std::string& text) = 0;
};

}  // namespace Kesto::Toolkit::UI
