// CurlLibrary: libcurl opened on the first transfer instead of at launch. Linking it pulls in
// some thirty libraries (TLS, Kerberos, LDAP, SSH...), a good part of start-up, for a network a
// run may never use.
#pragma once

#include <curl/curl.h>

#include <string>

namespace curbside {

struct CurlLibrary {
  CURLcode (*global_init)(long flags) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  CURLM* (*multi_init)() = nullptr;
  CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
  CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
  CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd[], unsigned int, int, int*) = nullptr;
  CURLMcode (*multi_wakeup)(CURLM*) = nullptr;
  const char* (*multi_strerror)(CURLMcode) = nullptr;
  CURLMcode (*multi_cleanup)(CURLM*) = nullptr;

  // Opened and globally initialised once per process, from any thread; null with the loader's
  // reason in error when the library or one of its functions is missing.
  static const CurlLibrary* open(std::string& error);
};

}  // namespace curbside
