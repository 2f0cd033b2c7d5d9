// The account service's managed state. The account service adds its HTTP client and sign-in
// state; the shell needs only that the state exists and where the maker's API is.
#pragma once

#include <string>

#include "app/states/api_base_url.hpp"

namespace wendle::app {

struct AuthState {
  AuthState() : api_base_url(api_base_url_from_environment()) {}
  AuthState(const AuthState&) = delete;
  AuthState& operator=(const AuthState&) = delete;

  const std::string api_base_url;
};

}  // namespace wendle::app
