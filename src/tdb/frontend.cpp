#include "tdb/frontend.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <sstream>

#include "base/text.hpp"
#include "tdb/assess.hpp"
#include "tdb/database.hpp"
#include "tdb/listingwriter.hpp"
#include "tdb/system.hpp"

namespace vellum::tdb {

namespace {

// The verdict ends the work on the database, as `kind`, with its closing
// report.
void conclude(Verdict& v, Verdict::Kind kind, Report closing) {
  v.kind = kind;
  v.closing = std::move(closing);
}

// The journal and the check take the system as the database writes it
// (its own forms), with the notes on its reference list; the classic run
// takes its listing.
bool aswritten(const Request& request) {
  return request.use != Request::Use::Listing;
}

std::string cannot(std::size_t n, const Request& request) {
  return std::to_string(n) + (n == 1 ? " item cannot" : " items cannot") +
         (aswritten(request) ? " be typeset" : " be written in a listing") +
         "; no document (--keep-going leaves them out)";
}

// With a chosen system (its elements or its phases), the notes on items
// outside it (at the line of a function, a phase or a parameter the system
// does not hold, or about one) are counted in one note instead.
void outside(const Chosen& c, std::vector<Report>& notes) {
  std::set<int> items, held;
  for (const Function& f : c.db.functions)
    items.insert(f.line);
  for (const Phase& p : c.db.phases)
    items.insert(p.line);
  for (std::size_t i = 0; i < c.db.parameters.size(); ++i)
    items.insert(c.db.parameters[i].line);
  for (const Function* f : c.forms.functions)
    held.insert(f->line);
  for (const KeptPhase& k : c.sys.phases) {
    held.insert(k.phase->line);
    for (const Parameter* p : k.parameters)
      held.insert(p->line);
  }
  for (const Function* own : {c.forms.ownr, c.forms.ownrtlnp})
    if (own)
      held.insert(own->line);
  const auto away = [&](const Report& r) {
    const int at = r.about ? r.about : r.line;
    return at > 0 && items.count(at) && !held.count(at);
  };
  const auto n = static_cast<std::size_t>(std::count_if(notes.begin(), notes.end(), away));
  if (n == 0)
    return;
  std::erase_if(notes, away);
  notes.push_back(outsidecount(n));
}

// What the system that `request` chose lacks of what it names (empty when
// nothing): an element the database does not have (`unknown`), or a phase
// named that the system does not hold, left out for a fault of the
// database or without constituents of the chosen elements.
std::string unchosen(const Chosen& c, const Request& request, const std::string& unknown) {
  if (!unknown.empty()) {
    std::string have;
    for (const Element& e : c.db.elements)
      if (!special(e.symbol))
        have += (have.empty() ? "" : ", ") + quote(e.symbol);
    return "no element " + quote(unknown) + " (the database has " + have + ")";
  }
  for (const std::string& name : request.phases) {
    if (std::any_of(c.sys.phases.begin(), c.sys.phases.end(),
                    [&](const KeptPhase& k) { return upcased(k.phase->name) == name; }))
      continue;
    const std::string& written = c.db.phase(name)->name;
    if (const auto left = c.sys.leftout.find(written); left != c.sys.leftout.end())
      return "phase " + quote(name) + " " + left->second + "; there is nothing of it to show";
    std::string system;
    for (const Element* e : c.sys.elements)
      system += (system.empty() ? "" : ", ") + quote(e->symbol);
    return "phase " + quote(name) + " has no constituents in the chosen system (" + system + ")";
  }
  return {};
}

// The notes of the database's reading and of the system chosen, in the
// order of the database's lines (those on the whole database last); with
// a chosen system, those outside it counted in one.
std::vector<Report> chosennotes(const Chosen& c, const Request& request) {
  std::vector<Report> all = c.db.notes;
  if (aswritten(request))
    all.insert(all.end(), c.db.refnotes.begin(), c.db.refnotes.end());
  all.insert(all.end(), c.sys.notes.begin(), c.sys.notes.end());
  all.insert(all.end(), c.forms.notes.begin(), c.forms.notes.end());
  std::stable_sort(all.begin(), all.end(), [](const Report& a, const Report& b) { return beforeline(a.line, b.line); });
  if (!request.elements.empty() || !request.phases.empty())
    outside(c, all);
  return all;
}

// The system that `request` chooses from a database that was read (with
// `error` when it could not be), and its forms.
std::unique_ptr<Chosen> systemof(Database&& db, const std::optional<Report>& error, const Request& request,
                                 Verdict& v) {
  const auto notes = [&](const std::vector<Report>& list) {
    for (Report n : list) {
      n.note = true;
      v.reports.push_back(std::move(n));
    }
  };
  if (error) {
    notes(db.notes);
    if (aswritten(request))
      notes(db.refnotes);
    conclude(v, Verdict::Stopped, *error);
    return nullptr;
  }
  if (db.commands == 0) {
    conclude(v, Verdict::Stopped, {0, "the database is empty: it holds no command"});
    v.nocommand = true;
    return nullptr;
  }
  auto c = std::make_unique<Chosen>(Chosen{std::move(db), {}, {}});
  for (const std::string& name : request.phases)
    if (!c->db.phase(name)) {
      conclude(v, Verdict::Usage, {0, "no phase " + quote(name) + " in the database"});
      return nullptr;
    }
  std::string unknown;
  c->sys = choose(c->db, request.elements, unknown, request.phases);
  if (const std::string why = unchosen(*c, request, unknown); !why.empty()) {
    conclude(v, Verdict::Usage, {0, why});
    return nullptr;
  }
  // The check of the whole database lists every function itself: no reach
  // (a chosen system's notes are counted by the functions it reaches).
  const bool whole = request.use == Request::Use::Check && request.elements.empty() && request.phases.empty();
  if (!whole)
    c->forms = aswritten(request) ? ownforms(c->db, c->sys) : forms(c->db, c->sys);
  notes(chosennotes(*c, request));
  // The check reads every expression of what it checks, a database
  // without phases too, and stops on nothing it finds in them.
  if (request.use == Request::Use::Check && (request.elements.empty() || !c->sys.phases.empty())) {
    checkable(*c, request.elements.empty());
    return c;
  }
  if (c->forms.syntax) {
    conclude(v, Verdict::Stopped, *c->forms.syntax);
    return nullptr;
  }
  if (c->db.phases.empty()) {
    conclude(v, Verdict::Stopped,
             {0, "the database defines no PHASE (an addition to another database?); nothing to typeset"});
    return nullptr;
  }
  if (c->sys.phases.empty()) {
    conclude(v, Verdict::Stopped, {0, "no phase of the database has constituents in this system"});
    return nullptr;
  }
  const std::vector<Report>& errors = c->forms.errors;
  if (!errors.empty() && !request.keepgoing) {
    v.reports.insert(v.reports.end(), errors.begin(), errors.end());
    conclude(v, Verdict::Stopped, {0, cannot(errors.size(), request)});
    return nullptr;
  }
  return c;
}

} // namespace

std::unique_ptr<Chosen> select(std::istream& in, const std::string& label, const Request& request, Verdict& verdict) {
  verdict = {};
  verdict.file = label;
  std::optional<Report> error;
  bool unreadable = false;
  Database db = readdatabase(in, error, unreadable);
  if (unreadable) {
    conclude(verdict, Verdict::Unreadable, {0, "cannot read the database"});
    return nullptr;
  }
  return systemof(std::move(db), error, request, verdict);
}

std::unique_ptr<Chosen> select(std::string_view text, const std::string& label, const Request& request,
                               Verdict& verdict) {
  verdict = {};
  verdict.file = label;
  std::optional<Report> error;
  Database db = readdatabase(text, error);
  return systemof(std::move(db), error, request, verdict);
}

void settle(const Chosen& c, const Request& request, std::vector<Report> laid, Verdict& verdict) {
  // What cannot be written, then what the layout could not hold.
  std::vector<Report> errors = c.forms.errors;
  errors.insert(errors.end(), laid.begin(), laid.end());
  verdict.reports.insert(verdict.reports.end(), errors.begin(), errors.end());
  if (errors.empty())
    return;
  if (!request.keepgoing) {
    conclude(verdict, Verdict::Stopped, {0, cannot(errors.size(), request)});
    return;
  }
  // What was left out, by name.
  for (const KeptPhase& k : c.sys.phases)
    for (const Parameter* p : k.parameters)
      if (c.forms.leftparameters.count(p))
        verdict.reports.push_back({p->line, "left out: parameter " + describe(*p)});
  for (const Function* f : c.forms.functions)
    if (c.forms.leftfunctions.count(f))
      verdict.reports.push_back({f->line, "left out: function " + quote(f->name)});
  conclude(verdict, Verdict::Partial,
           {0, std::string("the document lacks what could not be ") + (aswritten(request) ? "typeset" : "written") +
                   " (" + std::to_string(errors.size()) + (errors.size() == 1 ? " item)" : " items)")});
}

Verdict prepare(std::string_view text, const std::string& label, const Request& request, std::string& listing) {
  Verdict v;
  // Cleared first, so that a null selection leaves no text of an earlier call.
  listing.clear();
  if (const auto c = select(text, label, request, v)) {
    std::ostringstream out;
    std::vector<Report> laid;
    writelisting(*c, label, out, laid);
    listing = std::move(out).str();
    settle(*c, request, std::move(laid), v);
  }
  return v;
}

} // namespace vellum::tdb
