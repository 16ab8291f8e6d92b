#include "engine/base/Log.h"
#include "engine/scene/Event.h"

namespace Engine {
// Replaced by the method registry once scene data can attach calls.
void InvokePersistentCall(const PersistentCall& call) {
  Log::Warning("Persistent call " + call.method + " has no method registry yet");
}
}  // namespace Engine
