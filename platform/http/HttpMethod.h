#pragma once

namespace platform {

enum class HttpMethod { Get, Post };

}  // namespace platform
