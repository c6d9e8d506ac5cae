// The listing's sections in their order: the element table and the
// species, then phase after phase, then the function list. The walk goes a
// phase at a time, so that a reader of the listing's facts can take its
// phases one by one as the routines read them.
#pragma once

#include "base/context.hpp"

namespace vellum {

class Sections {
public:
  explicit Sections(Context& ctx) : ctx_(ctx) {}

  // The element table with the system title and the species, up to the
  // first phase's name line.
  void begin();
  // The phase whose name line the walk stands on, up to the next phase's
  // name line; the function list when a "SYMBOL " line follows. False,
  // having read nothing, once the listing has ended.
  bool phase();
  // The listing lines read so far.
  int lines() const { return nlines_; }

private:
  Context& ctx_;
  Line line_;
  int nlines_ = 0;
  bool ended_ = false;
};

} // namespace vellum
