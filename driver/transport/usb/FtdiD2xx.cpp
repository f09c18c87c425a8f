// The libftdi1 back end of the D2XX layer. Only units with vendor 0x0403 and product 0xF9D0 or 0xF9D1
// are listed or opened: opening another FTDI device would detach its kernel driver.
#include "D2xx.h"

#include <ftdi.h>
#include <libusb.h>

namespace zul::drv {

namespace {

constexpr int kVendor = 0x0403;
// The order is part of the device index: units with 0xF9D0 are counted first, then those with
// 0xF9D1. ListDevices and OpenByIndex both walk this array, so an index from one fits the other
// while the attached units stay the same.
constexpr int kProducts[] = {0xF9D0, 0xF9D1};

// Adapts libftdi to the queue model of D2xx: QueueStatus does the USB read into staged_, and Read
// hands out bytes from there. Await is not overridden, so a wait returns false at once. The
// context holds one open device, so opening another closes the previous one first.
class FtdiD2xx final : public D2xx {
public:
    FtdiD2xx() : ctx_(ftdi_new()) {}
    ~FtdiD2xx() override {
        Close();
        if (ctx_) ftdi_free(ctx_);
    }

    int ListDevices(std::vector<TransportDevice>& units) override {
        units.clear();
        if (!ctx_) return notLoaded();
        int32_t index = 0;
        for (int product : kProducts) {
            struct ftdi_device_list* list = nullptr;
            const int found = ftdi_usb_find_all(ctx_, &list, kVendor, product);
            if (found < 0) {
                error_ = ftdi_get_error_string(ctx_);
                return 4;
            }
            for (struct ftdi_device_list* d = list; d; d = d->next) {
                char description[256] = {}, serial[256] = {};
                if (ftdi_usb_get_strings(ctx_, d->dev, nullptr, 0, description, sizeof description, serial,
                                         sizeof serial) < 0) {
                    // held by another program, or unreadable: left out of the list
                    ++index;
                    continue;
                }
                // Units skipped above still use up an index: with the second of three unreadable,
                // the list holds 0 and 2, which is how OpenByIndex counts.
                units.push_back({description, serial, index++});
            }
            ftdi_list_free(&list);
        }
        return 0;
    }

    int OpenByIndex(int index) override {
        if (!ctx_) return notLoaded();
        Close();
        int at = 0;
        for (int product : kProducts) {
            struct ftdi_device_list* list = nullptr;
            if (ftdi_usb_find_all(ctx_, &list, kVendor, product) < 0) break;
            for (struct ftdi_device_list* d = list; d; d = d->next, ++at) {
                if (at != index) continue;
                const int r = ftdi_usb_open_dev(ctx_, d->dev);
                // This early return passes by the free at the end of the loop, so the list is
                // released here.
                ftdi_list_free(&list);
                return opened(r);
            }
            ftdi_list_free(&list);
        }
        // No such unit: libftdi's own answer for it.
        return opened(ftdi_usb_open_desc_index(ctx_, kVendor, kProducts[0], nullptr, nullptr,
                                               static_cast<unsigned>(index < 0 ? 0 : index)));
    }
    int OpenBySerial(const std::string& serial) override { return openDesc(nullptr, serial.c_str()); }
    int OpenByDescription(const std::string& text) override { return openDesc(text.c_str(), nullptr); }

    int Close() override {
        if (open_ && ctx_) ftdi_usb_close(ctx_);
        open_ = false;
        return 0;
    }

    int QueueStatus(size_t& waiting) override {
        // libftdi has no queue count: what one read brings is staged here.
        waiting = 0;
        if (!open_) return 3;
        unsigned char buffer[4096];
        // One call brings at most 4096 bytes and adds them to what is still staged: 100 staged and
        // 50 read give a waiting count of 150.
        const int n = ftdi_read_data(ctx_, buffer, sizeof buffer);
        if (n < 0) return fail(4);
        staged_.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
        waiting = staged_.size();
        return 0;
    }
    int Read(Bytes& into, size_t most) override {
        if (!open_) return 3;
        // substr stops at the end, so asking for more than is staged gives what there is. Nothing
        // is fetched here; an empty staged_ gives an empty result with status 0.
        into = staged_.substr(0, most);
        staged_.erase(0, into.size());
        return 0;
    }
    int Write(const Bytes& bytes) override {
        if (!open_) return 3;
        const int n =
            ftdi_write_data(ctx_, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        // A partial write counts as an I/O error, although some of the bytes may already have gone
        // out.
        return n == static_cast<int>(bytes.size()) ? 0 : fail(4);
    }
    int Status() override {
        if (!open_) return 3;
        unsigned short s = 0;
        return ftdi_poll_modem_status(ctx_, &s) < 0 ? fail(4) : 0;
    }
    int Purge(bool receive, bool transmit) override {
        if (!open_) return 3;
        if (receive) {
            // Staged bytes have already left libftdi, so flushing the device alone would leave old
            // input to be read.
            staged_.clear();
            if (ftdi_tciflush(ctx_) < 0) return fail(4);
        }
        if (transmit && ftdi_tcoflush(ctx_) < 0) return fail(4);
        return 0;
    }
    int SetBaudRate(int baud) override { return open_ ? (ftdi_set_baudrate(ctx_, baud) < 0 ? fail(6) : 0) : 3; }
    int SetDtr(bool on) override { return open_ ? (ftdi_setdtr(ctx_, on ? 1 : 0) < 0 ? fail(4) : 0) : 3; }
    int SetRts(bool on) override { return open_ ? (ftdi_setrts(ctx_, on ? 1 : 0) < 0 ? fail(4) : 0) : 3; }
    int ModemStatus(uint8_t& status) override {
        if (!open_) return 3;
        unsigned short s = 0;
        if (ftdi_poll_modem_status(ctx_, &s) < 0) return fail(4);
        // The low byte carries the modem lines, with CTS in bit 4; the high byte is dropped.
        status = static_cast<uint8_t>(s & 0xFF);
        return 0;
    }
    std::string ErrorText() const override { return error_; }

private:
    // Serves the case where ftdi_new gave no context, which libftdi's own error string would need.
    int notLoaded() {
        error_ = "libftdi could not start";
        return 5;
    }
    int fail(int status) {
        error_ = ftdi_get_error_string(ctx_);
        return status;
    }
    // After an open: 8N1, no flow control, short latency.
    int opened(int result) {
        // A failed open is reported as 2 whatever libftdi's code was; the text keeps the detail.
        if (result < 0) {
            error_ = ftdi_get_error_string(ctx_);
            return 2;
        }
        open_ = true;
        staged_.clear();
        ftdi_set_line_property(ctx_, BITS_8, STOP_BIT_1, NONE);
        ftdi_setflowctrl(ctx_, SIO_DISABLE_FLOW_CTRL);
        ftdi_set_latency_timer(ctx_, 2);
        // In milliseconds. QueueStatus polls by reading, so this bounds how long a transfer
        // without data holds up the caller.
        ctx_->usb_read_timeout = 1;
        return 0;
    }
    int openDesc(const char* description, const char* serial) {
        if (!ctx_) return notLoaded();
        Close();
        int r = -3;
        for (int product : kProducts) {
            // A null description or serial matches any unit, so the one that is given selects. The
            // first product that opens ends the search.
            r = ftdi_usb_open_desc(ctx_, kVendor, product, description, serial);
            if (r >= 0) break;
        }
        return opened(r);
    }

    struct ftdi_context* ctx_;
    bool open_ = false;
    Bytes staged_;
    std::string error_;
};

}  // namespace

std::unique_ptr<D2xx> MakeFtdiD2xx() { return std::make_unique<FtdiD2xx>(); }

}  // namespace zul::drv
