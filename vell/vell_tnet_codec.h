// vell_tnet_codec: the wire format of the online score service, shared by the
// game's client and the service vell-scored.
//
// A request is a URL-encoded form ("C=XR&pcs=60&pcw=cat&Mode=T&T=..."),
// scrambled with the 16-byte key and sent as the one multipart field
// "x-tnet-encoded-00". An answer is the same kind of form, scrambled with the
// same key and sent as Base64 text of the content type
// "application/x-tnet-encoded-00". Lists travel as one field whose value is
// the count followed by the items, all separated by "," ("2,Ann,Bob").
//
// Nothing here touches the network, SDL or any global state, and every
// operation works on its caller's data only, so any thread may use it once the
// allocator's pools are off (zeb_alloc_pooling). Strings returned are new
// allocator strings owned by the caller (zeb_free).
#pragma once

#include <cstddef>
#include <cstdint>

#include "zeb_keyed.h"
#include "zeb_util.h"

constexpr size_t TNET_KEY_LENGTH = 16;
// The key the game and vell-scored use unless a setting names another one.
constexpr char TNET_DEFAULT_KEY[] = "Vq7rKe2mXa9TzLw4";
static_assert(sizeof TNET_DEFAULT_KEY == TNET_KEY_LENGTH + 1);

// The request's multipart field and the answer's content type.
constexpr const char *TNET_FIELD_NAME = "x-tnet-encoded-00";
constexpr const char *TNET_CONTENT_TYPE = "application/x-tnet-encoded-00";
constexpr const char *TNET_FORM_TYPE = "application/x-www-form-urlencoded";

// Scrambles bytes in place: each byte has its two 4-bit halves exchanged, then
// is exclusive-or'ed with key[i % 16]. A negative length means the length of
// the NUL-terminated text. key must hold TNET_KEY_LENGTH bytes.
void tnet_scramble(char *bytes, long length, const char *key);
// The inverse: exclusive-or with key[i % 16], then the halves exchanged.
void tnet_unscramble(char *bytes, long length, const char *key);

// Base64 of the bytes in the standard alphabet, padded with "=".
char *tnet_base64_encode(const void *bytes, size_t length);
// Decodes Base64 text in place: characters outside the alphabet are skipped,
// decoding stops at the first "=" (or the NUL), the decoded bytes are
// followed by a NUL. Returns the number of decoded bytes.
size_t tnet_base64_decode(char *text);

// Appends name=value to a form being built in a text buffer (an array of
// 1-byte elements): "&" first when the form is not empty, then url_encode of
// the name, "=", url_encode of the value. A missing name or value adds
// nothing.
void tnet_form_add(zeb_array *form, const char *name, const char *value);
// The same with n written as a signed decimal.
void tnet_form_add_int(zeb_array *form, const char *name, long n);

// Parses form text (changed in the process) into fields, a table set up with
// keyed_init (43 buckets), from field name to value, both owned copies: the
// text is split at every "&"; a piece holding "=" is cut at its first "=",
// name and value are percent-decoded, and a later equal name replaces the
// earlier value; a piece without "=" is ignored.
void tnet_form_parse(char *text, KeyedTable *fields);
// Frees every value and entry of a table tnet_form_parse filled.
void tnet_fields_free(KeyedTable *fields);

// The value of a field (borrowed from the table), or none.
const char *tnet_field(const KeyedTable *fields, const char *name);
// The value read as an integer in C notation (strtol with base 0) up to the
// first character that is not part of it; 0 when missing or negative. For a
// list field this is its count (reading stops at the first ",").
int tnet_field_int(const KeyedTable *fields, const char *name);
// Item index of a list field: the text after index + 1 commas up to the next
// "," or the end. None when the value has fewer commas (or the field is
// missing); an empty string when the value ends right after the last
// skipped comma.
char *tnet_field_item(const KeyedTable *fields, const char *name, unsigned index);

// An answer's body as the client receives it: Base64 text decoded in place
// and, when at least one byte came out, unscrambled. The body is then the
// NUL-terminated form text. Returns the number of decoded bytes.
size_t tnet_decode_body(char *body, const char *key);
