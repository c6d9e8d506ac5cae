#include "tdb/source.hpp"

#include <cstdlib>
#include <fstream>
#include <streambuf>
#include <system_error>

#include "base/scratch.hpp"
#include "tdb/assess.hpp"
#include "tdb/listingwriter.hpp"

namespace vellum::tdb {

// The listing as its reader takes it: each time the text made so far is
// read, the writer adds the next phases to it.
class Source::Pulled final : private std::streambuf {
public:
  Pulled(std::unique_ptr<Chosen> c, std::string label)
      : chosen_(std::move(c)), label_(std::move(label)), writer_(*chosen_, label_, laid_), in_(this) {}

  std::istream& stream() { return in_; }
  const Chosen& chosen() const { return *chosen_; }
  // What the layout could not hold, so far.
  const std::vector<Report>& laid() const { return laid_; }

private:
  int_type underflow() override {
    if (gptr() == egptr()) {
      text_.clear();
      while (text_.size() < kPiece && writer_.next(text_)) {
      }
      setg(text_.data(), text_.data(), text_.data() + text_.size());
    }
    return gptr() == egptr() ? traits_type::eof() : traits_type::to_int_type(*gptr());
  }

  std::unique_ptr<Chosen> chosen_;
  std::string label_; // the writer keeps a reference to it
  std::vector<Report> laid_;
  ListingWriter writer_;
  std::string text_;
  std::istream in_;
};

// The scratch file the listing is written to first, when it may not fit
// its lines. Empty `why` once it is open.
class Source::Scratch {
public:
  Scratch() : io(scratchfile("listing", why)) {}
  std::string why;
  std::fstream io;
};

// The journal's and the check's side: the assessment of the chosen system,
// its texts views of the system, and its phases one at a time.
class Source::Assessed {
public:
  explicit Assessed(std::unique_ptr<Chosen> c)
      : chosen_(std::move(c)), assessment_(assess(*chosen_)), phases_(*chosen_) {}
  std::unique_ptr<Chosen> chosen_;
  assessment::Assessment assessment_;
  ChosenPhases phases_;
};

Source::Source(std::istream& in, const std::string& label, const Request& request, Reader reader) : request_(request) {
  std::unique_ptr<Chosen> c = select(in, label, request, verdict_);
  if (!c)
    return;
  switch (request_.use) {
  case Request::Use::Check:
    // The check says what it finds itself: the verdict is the reading's.
    assessed(std::move(c));
    return;
  case Request::Use::Journal:
    // Nothing is laid out in a listing: the verdict is known now.
    settle(*c, request_, {}, verdict_);
    if (verdict_.kind != Verdict::Stopped)
      assessed(std::move(c));
    return;
  case Request::Use::Listing:
    break;
  }
  if (reader == Reader::Copy || fitsalways(*c)) {
    pulled_ = std::make_unique<Pulled>(std::move(c), label);
    given_.listing = &pulled_->stream();
    return;
  }
  scratch_ = std::make_unique<Scratch>();
  std::vector<Report> laid;
  if (scratch_->why.empty()) {
    writelisting(*c, label, scratch_->io, laid);
    scratch_->io.flush();
    scratch_->io.seekg(0);
    if (!scratch_->io)
      scratch_->why = "cannot write the listing to its scratch file";
  }
  if (!scratch_->why.empty()) {
    verdict_.kind = Verdict::Unreadable;
    verdict_.closing = Report{0, scratch_->why};
    scratch_.reset();
    return;
  }
  settle(*c, request_, std::move(laid), verdict_);
  if (verdict_.kind == Verdict::Stopped)
    scratch_.reset();
  else
    given_.listing = &scratch_->io;
}

Source::~Source() = default;

void Source::assessed(std::unique_ptr<Chosen> c) {
  assessed_ = std::make_unique<Assessed>(std::move(c));
  given_.assessment = &assessed_->assessment_;
  given_.phases = &assessed_->phases_;
}

Verdict Source::verdict() const {
  if (!pulled_)
    return verdict_;
  // A listing made as it was read is known to be whole only now; one that
  // lost an item gives no document, as a written one would.
  Verdict v = verdict_;
  settle(pulled_->chosen(), request_, pulled_->laid(), v);
  return v;
}

} // namespace vellum::tdb
