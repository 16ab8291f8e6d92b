#pragma once
// Style of an iOS impact haptic.
namespace Kesto::Toolkit::Vibration {

enum class ImpactFeedback { Light = 0, Medium = 1, Heavy = 2 };

}  // namespace Kesto::Toolkit::Vibration
