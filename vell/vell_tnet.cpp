// vell_tnet: the client of the online score service.
#include "vell_tnet.h"

#include <curl/curl.h>

#include <SDL/SDL.h>

#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "vell_store_prefs.h"
#include "vell_tnet_codec.h"
#include "zeb_main_loop.h"

int tnet_network_ok = 0;
tnet_client *tnet_game_client = nullptr;

// One easy handle is reused for every transfer, so only one can be in flight.
struct tnet_client {
    int active;
    char *token;
    char *url;
    // Exactly TNET_KEY_LENGTH bytes, with no terminator.
    char key[TNET_KEY_LENGTH];
    CURLM *multi;
    CURL *easy;
    // A singly linked queue, head first; completed is likewise oldest first.
    tnet_request *queue;
    tnet_response *completed;
    tnet_response *in_flight;
    int encode;
};

namespace {

// A service that takes longer than this to accept the connection, or that
// sends less than a byte a second for this long, ends the transfer. libcurl
// judges the speed over a window of its own, so a service that takes the
// request and never answers ends the transfer about 10 s after it started.
constexpr long CONNECT_TIMEOUT_MS = 5000;
// Together with the one-byte-per-second limit set in start_transfer.
constexpr long LOW_SPEED_TIME_S = 5;
// The sign-off's wait when a termination signal ends the game.
constexpr auto SIGNAL_SIGN_OFF_LIMIT = std::chrono::seconds(1);
// Answers larger than this are not the service's: the transfer is cut off.
constexpr uint32_t ANSWER_MAX = 1u << 20;

void request_free(tnet_request *r)
{
    if (!r) return;
    array_free_storage(&r->body);
    zeb_free(r);
}

size_t on_body(char *data, size_t size, size_t count, void *user)
{
    auto *r = static_cast<tnet_response *>(user);
    size_t n = size * count;
    // Returning less than n makes libcurl abort the transfer with a write error.
    if (r->body.count + n > ANSWER_MAX) return 0;  // ends the transfer
    text_append_bytes(&r->body, data, n);
    return n;
}

void completed_append(tnet_client *c, tnet_response *r)
{
    r->next = nullptr;
    tnet_response **tail = &c->completed;
    while (*tail) tail = &(*tail)->next;
    *tail = r;
}

void finish_transfer(tnet_client *c)
{
    tnet_response *r = c->in_flight;
    c->in_flight = nullptr;
    bool found = false;
    int left = 0;
    // Every pending message is drained; the transfer counts as found only when its done message is
    // the last one left.
    while (CURLMsg *msg = curl_multi_info_read(c->multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == c->easy && left == 0) {
            found = true;
            break;
        }
    }
    // The handle leaves the multi before its form is freed, since libcurl reads the form while the
    // transfer runs.
    curl_multi_remove_handle(c->multi, c->easy);
    if (r->form) {
        curl_mime_free(static_cast<curl_mime *>(r->form));
        r->form = nullptr;
    }
    // A transfer with no matching done message yields no response at all.
    if (!found) {
        tnet_response_free(r);
        return;
    }
    long code = 0;
    // libcurl reports 0 when no answer came.
    curl_easy_getinfo(c->easy, CURLINFO_RESPONSE_CODE, &code);
    r->status = int(code);
    char *type = nullptr;
    curl_easy_getinfo(c->easy, CURLINFO_CONTENT_TYPE, &type);
    bool form = type && std::strcmp(type, TNET_FORM_TYPE) == 0;
    char *text = text_c_str(&r->body);
    // An encoded answer is decoded in place (Base64, then unscrambled) and its count shortened to
    // the decoded length.
    if (r->body.count && type && std::strcmp(type, TNET_CONTENT_TYPE) == 0) {
        size_t n = tnet_decode_body(text, c->key);
        r->body.count = uint32_t(n);
        form = true;
    }
    // A 200 answer is parsed only when the request had TNET_PARSE; any other status is parsed
    // whenever the answer is a form.
    if (form && ((r->status == 200 && r->parse) || r->status != 200)) tnet_form_parse(text_c_str(&r->body), &r->fields);
    if (r->status == 200) {
        // Any successful answer carrying "T" replaces the token; a successful "B" then clears it,
        // even if it carried one.
        if (const char *t = tnet_field(&r->fields, "T")) {
            zeb_free(c->token);
            c->token = str_dup(t);
        }
        if (std::strcmp(r->command, "B") == 0) {
            zeb_free(c->token);
            c->token = nullptr;
        }
    }
    completed_append(c, r);
}

void start_transfer(tnet_client *c)
{
    // Does nothing while a transfer runs or the queue is empty.
    if (c->in_flight || !c->queue) return;
    // The reset drops the previous transfer's options, including its pointer to the freed form.
    curl_easy_reset(c->easy);
    curl_easy_setopt(c->easy, CURLOPT_URL, c->url);
    tnet_request *req = c->queue;
    c->queue = req->next;
    if (req->flags & TNET_NEEDS_TOKEN) {
        // A request needing a token is dropped with no response when not signed in; the next pump
        // moves on to the next request.
        if (!c->token) {
            request_free(req);
            return;
        }
        tnet_add_field(req, "T", c->token);
    }
    auto *r = zeb_new_zeroed<tnet_response>();
    r->command = req->command;
    // Replaced by the real code in finish_transfer.
    r->status = 200;
    r->parse = (req->flags & TNET_PARSE) != 0;
    keyed_init(&r->fields, KEYED_DEFAULT_BUCKETS);
    array_init(&r->body);
    r->body.step = 256;
    long length = long(req->body.count);
    // Copied because the request is freed next, and CURLOPT_POSTFIELDS reads the caller's buffer
    // without copying it.
    r->sent_text = str_dup_n(static_cast<const char *>(req->body.items), size_t(length));
    request_free(req);
    if (c->encode && length > 0) {
        // Scrambled in place; the bytes may then hold zeros, so the length is passed explicitly.
        tnet_scramble(r->sent_text, length, c->key);
        curl_mime *mime = curl_mime_init(c->easy);
        curl_mimepart *part = curl_mime_addpart(mime);
        curl_mime_name(part, TNET_FIELD_NAME);
        curl_mime_data(part, r->sent_text, size_t(length));
        curl_easy_setopt(c->easy, CURLOPT_MIMEPOST, mime);
        r->form = mime;
    } else {
        curl_easy_setopt(c->easy, CURLOPT_POSTFIELDS, r->sent_text);
        curl_easy_setopt(c->easy, CURLOPT_POSTFIELDSIZE, length);
    }
    curl_easy_setopt(c->easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c->easy, CURLOPT_WRITEDATA, r);
    // Keeps libcurl from using signals for its timeouts.
    curl_easy_setopt(c->easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c->easy, CURLOPT_CONNECTTIMEOUT_MS, CONNECT_TIMEOUT_MS);
    curl_easy_setopt(c->easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c->easy, CURLOPT_LOW_SPEED_TIME, LOW_SPEED_TIME_S);
    c->in_flight = r;
    curl_multi_add_handle(c->multi, c->easy);
}

}  // namespace

// ---------------------------------------------------------------------------
// The network library

int tnet_global_init(void)
{
    // The flag gates tnet_global_cleanup and every client, so nothing runs after a failed init.
    tnet_network_ok = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
    return tnet_network_ok;
}

void tnet_global_cleanup(void)
{
    if (tnet_network_ok) curl_global_cleanup();
    tnet_network_ok = 0;
}

// ---------------------------------------------------------------------------
// The client

tnet_client *tnet_client_new(const char *url, const char *key)
{
    // The key must be exactly TNET_KEY_LENGTH characters.
    if (!tnet_network_ok || !url || !key || std::strlen(key) != TNET_KEY_LENGTH) return nullptr;
    CURL *easy = curl_easy_init();
    CURLM *multi = curl_multi_init();
    // On a partial failure the handle that was created is released.
    if (!easy || !multi) {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        return nullptr;
    }
    auto *c = zeb_new_zeroed<tnet_client>();
    c->easy = easy;
    c->multi = multi;
    c->url = str_dup(url);
    std::memcpy(c->key, key, TNET_KEY_LENGTH);
    c->active = 1;
    c->encode = 1;
    return c;
}

void tnet_queue_clear(tnet_client *c)
{
    if (!c) return;
    while (tnet_request *r = c->queue) {
        c->queue = r->next;
        request_free(r);
    }
}

void tnet_client_free(tnet_client *c)
{
    if (!c) return;
    tnet_queue_clear(c);
    while (tnet_response *r = c->completed) {
        c->completed = r->next;
        tnet_response_free(r);
    }
    // The running transfer is detached from the multi before the easy handle is cleaned up.
    if (c->in_flight) {
        curl_multi_remove_handle(c->multi, c->easy);
        tnet_response_free(c->in_flight);
    }
    zeb_free(c->token);
    zeb_free(c->url);
    curl_easy_cleanup(c->easy);
    curl_multi_cleanup(c->multi);
    zeb_free(c);
}

int tnet_usable(const tnet_client *c)
{
    // After tnet_global_cleanup every client is unusable.
    return tnet_network_ok && c && c->multi && c->active;
}

int tnet_in_flight(const tnet_client *c)
{
    return tnet_usable(c) && c->in_flight;
}

int tnet_busy(const tnet_client *c)
{
    return tnet_usable(c) && (c->in_flight || c->queue);
}

int tnet_signed_in(const tnet_client *c)
{
    return c && c->token;
}

const char *tnet_token(const tnet_client *c)
{
    return c ? c->token : nullptr;
}

uint32_t tnet_queue_length(const tnet_client *c)
{
    uint32_t n = 0;
    for (const tnet_request *r = c ? c->queue : nullptr; r; r = r->next) n++;
    return n;
}

tnet_request *tnet_request_new(tnet_client *c, const char *command, uint32_t flags)
{
    if (!tnet_usable(c) || !c->easy || !command) return nullptr;
    // Removes every queued request with the same command, but not one in flight: with H, S, H
    // queued, a new H leaves S and the new H.
    if (flags & TNET_REPLACE) {
        tnet_request **slot = &c->queue;
        while (*slot) {
            if (std::strcmp((*slot)->command, command) == 0) {
                tnet_request *gone = *slot;
                *slot = gone->next;
                request_free(gone);
            } else {
                slot = &(*slot)->next;
            }
        }
    }
    auto *r = zeb_new_zeroed<tnet_request>();
    r->command = command;
    r->flags = flags;
    array_init(&r->body);
    r->body.step = 128;
    // "C" is always the first field; fields added later follow it, and "T" is appended when the
    // request is sent.
    tnet_add_field(r, "C", command);
    tnet_request **tail = &c->queue;
    while (*tail) tail = &(*tail)->next;
    *tail = r;
    // The queue owns the request; the caller may add fields until a later pump sends it.
    return r;
}

tnet_request *tnet_request_with_fields(tnet_client *c, const char *command, uint32_t flags, ...)
{
    tnet_request *r = tnet_request_new(c, command, flags);
    if (!r) return nullptr;
    va_list ap;
    va_start(ap, flags);
    for (;;) {
        const char *name = va_arg(ap, const char *);
        // The list is name, value pairs ended by a null name; a null value also stops it.
        if (!name) break;
        const char *value = va_arg(ap, const char *);
        if (!value) break;
        tnet_add_field(r, name, value);
    }
    va_end(ap);
    return r;
}

void tnet_add_field(tnet_request *r, const char *name, const char *value)
{
    if (r) tnet_form_add(&r->body, name, value);
}

void tnet_add_int_field(tnet_request *r, const char *name, long n)
{
    if (r) tnet_form_add_int(&r->body, name, n);
}

tnet_request *tnet_hello(tnet_client *c, const char *name)
{
    if (!name) return nullptr;
    return tnet_request_with_fields(c, "H", TNET_REPLACE | TNET_PARSE, "pn", name, (const char *)nullptr);
}

void tnet_sign_off(tnet_client *c)
{
    // The "B" is dropped when the transfer starts if no token is held by then.
    if (tnet_usable(c)) tnet_request_new(c, "B", TNET_REPLACE | TNET_NEEDS_TOKEN | TNET_PARSE);
}

void tnet_pump(tnet_client *c)
{
    if (!tnet_usable(c) || !c->easy) return;
    if (c->in_flight) {
        int running = 0;
        curl_multi_perform(c->multi, &running);
        // A finished transfer ends this call; the next queued one starts on the following pump.
        if (running == 0) {
            finish_transfer(c);
            return;
        }
    }
    start_transfer(c);
}

void tnet_wait(tnet_client *c, int ms)
{
    if (!tnet_in_flight(c)) return;
    int ready = 0;
    // No extra file descriptors are watched.
    curl_multi_wait(c->multi, nullptr, 0, ms, &ready);
}

tnet_response *tnet_take_response(tnet_client *c)
{
    // Responses come out oldest first; the caller owns each one and frees it with
    // tnet_response_free.
    if (!c || !c->completed) return nullptr;
    tnet_response *r = c->completed;
    c->completed = r->next;
    r->next = nullptr;
    return r;
}

void tnet_response_free(tnet_response *r)
{
    if (!r) return;
    tnet_fields_free(&r->fields);
    array_free_storage(&r->body);
    zeb_free(r->sent_text);
    // The form is still set only when finish_transfer never ran for this response.
    if (r->form) curl_mime_free(static_cast<curl_mime *>(r->form));
    zeb_free(r);
}

// ---------------------------------------------------------------------------
// Settings and the shutdown

const char *tnet_setting_url(void)
{
    const char *env = std::getenv("VELL_TNET_URL");
    if (env && *env) return env;
    const char *pref = prefs_get("tnet-url");
    return pref && *pref ? pref : TNET_DEFAULT_URL;
}

const char *tnet_setting_key(void)
{
    const char *env = std::getenv("VELL_TNET_KEY");
    // A key of the wrong length is ignored, falling through to the next source.
    if (env && std::strlen(env) == TNET_KEY_LENGTH) return env;
    const char *pref = prefs_get("tnet-key");
    if (pref && std::strlen(pref) == TNET_KEY_LENGTH) return pref;
    return TNET_DEFAULT_KEY;
}

void tnet_shutdown_sign_off(void)
{
    tnet_client *c = tnet_game_client;
    if (!c) return;
    // Only the sign-off is queued; a transfer already in flight still finishes first.
    tnet_queue_clear(c);
    tnet_sign_off(c);
    tnet_pump(c);
    // Ending on a termination signal, the whole wait is cut to a second.
    const auto start = std::chrono::steady_clock::now();
    auto late = [&] { return zeb_quit_signal && std::chrono::steady_clock::now() - start >= SIGNAL_SIGN_OFF_LIMIT; };
    // Up to five rounds of about 320 ms of waiting and pumping, then up to one second of pause,
    // each step ending early once the client is idle or the signal limit passes.
    for (int round = 0; round < 5 && tnet_busy(c) && !late(); round++) {
        for (int i = 0; i < 16 && tnet_busy(c) && !late(); i++) {
            tnet_wait(c, 20);
            tnet_pump(c);
        }
        for (int slice = 0; slice < 20 && tnet_busy(c) && !late(); slice++) SDL_Delay(50);
    }
    // Freed whether or not the sign-off finished, ending any transfer still running.
    tnet_client_free(c);
    tnet_game_client = nullptr;
}
