// Writers: 16-bit PCM WAV and Ogg Vorbis, mono at 22050 Hz.
#include "synth.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstring>

namespace {

// Appends the low 16 bits of v, low byte first, as RIFF fields are little-endian; any higher bits
// are dropped.
void put16(std::vector<uint8_t> &b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// Writes the low half first, so 0x12345678 comes out as the bytes 78 56 34 12.
void put32(std::vector<uint8_t> &b, uint32_t v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// Copies exactly four characters and no terminator, so every tag passed in must have at least four
// characters.
void put_tag(std::vector<uint8_t> &b, const char *tag)
{
    b.insert(b.end(), tag, tag + 4);
}

bool write_file(const std::string &path, const std::vector<uint8_t> &bytes, std::string &error)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) {
        error = path + ": cannot write";
        return false;
    }
    // fclose runs even after a short fwrite, so the file is always closed, and an error reported
    // at close, such as a failed flush, also counts as failure.
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fclose(f) == 0 && ok;
    if (!ok)
        error = path + ": write failed";
    return ok;
}

}  // namespace

bool wav_write(const std::string &path, const std::vector<float> &samples, std::string &error)
{
    // Size of the data chunk in bytes, two per mono 16-bit sample: one second of 22050 samples
    // gives 44100.
    uint32_t data = uint32_t(samples.size() * 2);
    std::vector<uint8_t> b;
    put_tag(b, "RIFF");
    // The RIFF size counts everything after this field: "WAVE" (4), the whole fmt chunk (8 + 16)
    // and the data chunk header (8) make the 36, plus the sample bytes.
    put32(b, 36 + data);
    put_tag(b, "WAVE");
    put_tag(b, "fmt ");
    // Length of the fmt chunk body: the six PCM fields written below take 16 bytes.
    put32(b, 16);
    put16(b, 1);                // PCM
    put16(b, 1);                // mono
    put32(b, SYNTH_RATE);
    put32(b, SYNTH_RATE * 2);   // bytes per second
    put16(b, 2);                // block align
    put16(b, 16);               // bits per sample
    put_tag(b, "data");
    put32(b, data);
    for (float s : samples)
        put16(b, uint16_t(sample_to_16(s)));
    return write_file(path, b, error);
}

bool ogg_write(const std::string &path, const std::vector<float> &samples, std::string &error)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    // 0.4 is on libvorbis's VBR quality scale; at this point only vi has been set up, so it is the
    // only thing cleared on failure.
    if (vorbis_encode_init_vbr(&vi, 1, SYNTH_RATE, 0.4f) != 0) {
        vorbis_info_clear(&vi);
        error = "the Vorbis encoder refused its settings";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "Vell Castle");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x56454c4c);  // a fixed serial number: identical output every run

    std::vector<uint8_t> bytes;
    ogg_page og;
    ogg_packet op;
    // Pages point into buffers owned by the stream state, so each one is copied out at once,
    // header bytes before body bytes.
    auto take_page = [&bytes](const ogg_page &page) {
        bytes.insert(bytes.end(), page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    };
    {
        ogg_packet header, comment, code;
        // The identification, comment and codebook packets must lead the stream in this order;
        // flushing puts them on their own pages so the audio starts on a fresh page.
        vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comment);
        ogg_stream_packetin(&os, &code);
        while (ogg_stream_flush(&os, &og) != 0)
            take_page(og);
    }
    const size_t chunk = 1024;
    for (size_t at = 0;; at += chunk) {
        // n becomes zero once at passes the end; with no samples at all it is zero on the first
        // pass and the encoder is closed straight away.
        size_t n = at < samples.size() ? std::min(chunk, samples.size() - at) : 0;
        if (n) {
            float **buffer = vorbis_analysis_buffer(&vd, int(n));
            // Quantise to 16 bits first, as the WAV files are.
            for (size_t i = 0; i < n; ++i)
                buffer[0][i] = float(sample_to_16(samples[at + i])) / 32768.0f;
        }
        vorbis_analysis_wrote(&vd, int(n));  // 0 marks the end of the stream
        // Drains every block the analysis has ready, encodes it and moves each packet into the
        // stream, copying out pages as they fill.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0)
                    take_page(og);
            }
        }
        // The loop stops only after the zero-length write has been processed, so the final blocks
        // released by the end of stream are drained above first.
        if (!n)
            break;
    }
    // pageout holds back a page that is not full; this flush emits the last, partial page.
    while (ogg_stream_flush(&os, &og) != 0)
        take_page(og);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // The whole stream is built in memory and written in one call, after the encoder state has
    // been released.
    return write_file(path, bytes, error);
}
