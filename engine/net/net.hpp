#pragma once
// The door to engine/net: asynchronous HTTP GET requests polled once per frame, and the
// network reachability.
//
//   engine::Http& http = *engine::httpOrNull();            // installed by the runner
//   engine::HttpRequestRef req = http.getText(url);        // never blocks
//   co_await engine::untilDone(req);                       // in a routine
//   if (req->ok()) use(req->text()); else /* already logged */;
//
// Keep the handle while you want the answer: a request whose every handle is dropped is
// cancelled at the next poll (so a destroyed component stops its downloads). Handles
// stay valid after the Http module is gone; its requests then end as Cancelled.
#include "engine/net/http.hpp"
#include "engine/net/reachability.hpp"
