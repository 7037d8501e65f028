#pragma once
// The first web request of a run: tells the maker's web API which product
// this client installs.
#include <string>

// POSTs {"product_id":<id>, "client_sign":"<sign>"} to "/v1/product/series"
// with a client token; true when the reply's code is 0. Both texts UTF-8.
bool PostProductSeries(const std::string& productId, const std::string& clientSign);
