// vell_tnet: the client of the online score service.
//
// Requests (a command and its form fields) wait in a queue and go out one at
// a time as HTTP POST transfers through libcurl's multi interface, driven
// only by tnet_pump on the main thread, so no frame ever waits for the
// network. A request body is scrambled with the 16-byte key and sent as the
// one multipart field "x-tnet-encoded-00"; an answer of the type
// "application/x-tnet-encoded-00" is Base64 of the scrambled form. Answers are
// parsed into fields; an "H" answer brings the sign-in token ("T"), which
// requests flagged TNET_NEEDS_TOKEN carry as their last field; a successful
// "B" forgets it.
//
// Every transfer has a connect timeout and a low-speed limit, so a dead or
// silent service ends a transfer with status 0 instead of keeping the client
// busy for ever.
//
// The service's address and key are settings: the preferences "tnet-url" and
// "tnet-key", overridden by the environment variables VELL_TNET_URL and
// VELL_TNET_KEY; by default http://127.0.0.1:8470/tnet/vell.cgi and the
// service's default key.
#pragma once

#include <cstdint>

#include "zeb_keyed.h"
#include "zeb_util.h"

constexpr uint32_t TNET_REPLACE = 1;      // queuing removes queued requests of the same command
constexpr uint32_t TNET_NEEDS_TOKEN = 2;  // sent only with a token, added as "T"
constexpr uint32_t TNET_PARSE = 4;        // a successful answer's fields are parsed

constexpr const char *TNET_DEFAULT_URL = "http://127.0.0.1:8470/tnet/vell.cgi";

struct tnet_request {
    const char *command;    // the caller's constant
    zeb_array body;         // the form text
    tnet_request *next;
    uint32_t flags;
};

struct tnet_response {
    const char *command;
    int status;             // HTTP status; 0 when no answer came
    zeb_array body;         // the bytes received
    KeyedTable fields;      // parsed form fields, owned strings
    tnet_response *next;
    char *sent_text;        // the body sent, alive while libcurl may read it
    int parse;
    void *form;             // the multipart form of the transfer
};

struct tnet_client;

// The network library, once per process (installed in the engine's online
// seam: started by the program entry, released by the shutdown).
int tnet_global_init(void);
void tnet_global_cleanup(void);
extern int tnet_network_ok;

tnet_client *tnet_client_new(const char *url, const char *key);
void tnet_client_free(tnet_client *c);
int tnet_usable(const tnet_client *c);
int tnet_in_flight(const tnet_client *c);
int tnet_busy(const tnet_client *c);
int tnet_signed_in(const tnet_client *c);
const char *tnet_token(const tnet_client *c);

tnet_request *tnet_request_new(tnet_client *c, const char *command, uint32_t flags);
tnet_request *tnet_request_with_fields(tnet_client *c, const char *command, uint32_t flags, ...)
    __attribute__((sentinel));
void tnet_add_field(tnet_request *r, const char *name, const char *value);
void tnet_add_int_field(tnet_request *r, const char *name, long n);
uint32_t tnet_queue_length(const tnet_client *c);
// Drops every queued request.
void tnet_queue_clear(tnet_client *c);

tnet_request *tnet_hello(tnet_client *c, const char *name);
void tnet_sign_off(tnet_client *c);

// One non-blocking step: finishes the transfer in flight when it is over,
// starts the next queued one when none is in flight.
void tnet_pump(tnet_client *c);
// Waits up to ms for network activity (shutdown only).
void tnet_wait(tnet_client *c, int ms);
tnet_response *tnet_take_response(tnet_client *c);
void tnet_response_free(tnet_response *r);

// The settings: the service address and its key (16 characters).
const char *tnet_setting_url(void);
const char *tnet_setting_key(void);

// The client the game uses (created on the first click on the online icon),
// and the wait at shutdown: the queue forgotten, a sign-off sent, then up to
// five rounds of pumping and a one-second pause while the client is busy.
extern tnet_client *tnet_game_client;
void tnet_shutdown_sign_off(void);
