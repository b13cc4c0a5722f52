// The HTTP part (ringfall-http.so): requests on libcurl.
#include "app/Parts.h"
#include "drivers/curl/CurlHttpClient.h"

extern "C" rf::HttpClient* ringfall_create_http_client() {
    return rf::CreateCurlHttpClient().release();
}
