#pragma once

namespace trigtest {

enum class FunctionKind { Sine, Cosine, Tangent };

}  // namespace trigtest
