#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"
#include "service/ChainItem.h"

namespace service {

// Runs requests one after another on Source; a failing item does not stop the chain.
class HttpRequestChain : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<HttpRequestChain>& t);

    std::vector<ChainItem> RequestChain;
    engine::Ref<engine::Component> Source;
    int current = 0;

    // onDone runs once after the last item; onFail is accepted and never called.
    void StartChain(std::function<void()> onDone, std::function<void()> onFail);
    void StopChain();

  private:
    engine::Sequence Run(std::function<void()> onDone);
};

}  // namespace service
