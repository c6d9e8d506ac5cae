#include "driver/run.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/atomicfile.hpp"
#include "base/context.hpp"
#include "base/errors.hpp"
#include "base/scratch.hpp"
#include "base/textonly.hpp"
#include "check/check.hpp"
#include "driver/documentkind.hpp"
#include "functions/fun2latex.hpp"
#include "journal/phaseforms.hpp"
#include "journal/tables.hpp"
#include "listing/elements.hpp"
#include "listing/listingfacts.hpp"
#include "listing/phasechoice.hpp"
#include "listing/phaseheader.hpp"
#include "listing/sections.hpp"
#include "parameters/par2latex.hpp"
#include "phasenames/phnamestex.hpp"
#include "tdb/frontend.hpp"
#include "tdb/source.hpp"

namespace vellum {

namespace {

constexpr std::string_view kBanner = " This is a program reading a LIST-DATA output\n"
                                     " from Thermo-Calc and generating a LaTeX output\n"
                                     " for nice publishing.  Output will be generated on a\n"
                                     " file with same name as input but with extention tex.\n"
                                     " Please note:\n"
                                     " - Phase names will be taken from file phnames.lis\n"
                                     " - Temperature ranges for interaction parameters ignored\n"
                                     " - UPPER case for all constituents except elements\n"
                                     "\n"
                                     " Input file name:\n";

std::unique_ptr<std::istream> openfile(const std::filesystem::path& path, const std::string& label,
                                       std::string_view what) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw IoFailure{label + ": cannot open the " + std::string(what) + ": it is a directory"};
  auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*in)
    throw IoFailure{label + ": cannot open the " + std::string(what) + ": " + std::strerror(errno)};
  return in;
}

// What a run reads: its file names and paths, the input's file read as
// text (textonly.hpp: a binary file is no listing and no database), the
// lines of the listing once its reading began, and the source of a
// database's classic run, whose verdict a stop or a failure of the
// conversion still tells.
struct Input {
  FileNames files;
  std::filesystem::path listpath; // the listing or database
  std::filesystem::path docpath;  // its document
  std::unique_ptr<std::istream> opened;
  std::optional<TextOnly> text;
  std::unique_ptr<std::istream> file; // the text, as a stream
  std::optional<Listing> lines;
  std::unique_ptr<tdb::Source> source;
};

// The journal style's routes.
bool journalstyle(Route route) {
  return route == Route::Journal || route == Route::Fragment;
}

// What a run asks of a database, for its route.
tdb::Request requestof(const Environment& env) {
  tdb::Request request = env.request;
  request.use = env.route == Route::Check ? tdb::Request::Use::Check
                : journalstyle(env.route) ? tdb::Request::Use::Journal
                                          : tdb::Request::Use::Listing;
  return request;
}

// A run of a binary file ends on the failure's own words, whatever its
// reading made of it (a database's takes the failure as its stream's bad
// state).
Outcome binary(const Input& in, Outcome o) {
  if (!in.text->failure().empty())
    return {kFailed, "vellum: " + in.text->failure(), {}};
  return o;
}

// The listing's sections in their order, from the element table to the
// function list.
int sections(Context& ctx) {
  debugs();
  Sections walk(ctx);
  walk.begin();
  while (walk.phase()) {
  }
  return walk.lines();
}

// A report on a database as the error stream shows it: its file and line,
// and no control byte of the database.
std::string said(const std::string& file, const Report& r) {
  return "vellum: " + file + (r.line > 0 ? ":" + std::to_string(r.line) : "") + ": " + (r.note ? "note: " : "") +
         quote(r.text, r.text.size());
}

// A database's reports on the error stream.
void say(Environment& env, const tdb::Verdict& verdict) {
  if (env.err)
    for (const tdb::Report& r : verdict.reports)
      *env.err << said(verdict.file, r) << '\n';
}

// A verdict that lets its document be written.
bool listed(const tdb::Verdict& v) {
  return v.kind == tdb::Verdict::Complete || v.kind == tdb::Verdict::Partial;
}

// Notes put among reports in the order of their lines: each before the
// first report at a later line, on the whole input (line 0) or that is no
// note.
void among(std::vector<Report>& reports, const std::vector<Report>& notes) {
  for (const Report& n : notes) {
    const auto at = std::find_if(reports.begin(), reports.end(),
                                 [&](const Report& r) { return r.line == 0 || r.line > n.line || !r.note; });
    reports.insert(at, n);
  }
}

// The lines of LIST-DATA's element and species tables' headers, which a
// listing holds from column 2 and a database does not.
bool listingheads(const std::unique_ptr<std::istream>& in, const std::string& label) {
  TextOnly text(in->rdbuf(), label);
  std::istream read(&text);
  LineReader lines(read);
  Line line;
  bool elements = false, species = false;
  try {
    while (!(elements && species) && lines.read(line)) {
      elements = elements || line.cols(2, kLineWidth).starts_with("ELEMENT STABLE ELEMENT REFERENCE");
      species = species || (line.cols(2, 9) == "SPECIES " && line.find("STOICHIOMETRY") > 9);
    }
  } catch (const IoFailure&) {
    return false;
  }
  return elements && species;
}

// The verdict on a database as the run tells it: the notes of its file's
// reading among its own; a file that holds no command but a listing's
// tables named so.
tdb::Verdict judged(const Environment& env, const Input& in, tdb::Verdict v) {
  among(v.reports, in.text->notes());
  if (v.nocommand && v.closing && in.text->failure().empty()) {
    std::unique_ptr<std::istream> again;
    try {
      again = env.openlisting ? env.openlisting(in.listpath) : openfile(in.listpath, v.file, "database");
    } catch (const IoFailure&) {
    }
    if (again && listingheads(again, v.file))
      v.closing->text = "this is a listing, not a TDB database";
  }
  return v;
}

// A database's verdict on the error stream, and how it ends the run: its
// closing report is the run's message.
Outcome ending(Environment& env, const tdb::Verdict& verdict, std::filesystem::path document = {}) {
  say(env, verdict);
  const std::string message = verdict.closing ? said(verdict.file, *verdict.closing) : std::string();
  switch (verdict.kind) {
  case tdb::Verdict::Complete:
    return {kCompleted, "", std::move(document)};
  case tdb::Verdict::Partial:
    return {kStopped, message, std::move(document)};
  case tdb::Verdict::Stopped:
    return {kStopped, message, {}};
  case tdb::Verdict::Usage:
  case tdb::Verdict::Unreadable:
    break;
  }
  return {kFailed, message, {}};
}

// A name that ends in ".tdb", any case: a database's.
bool tdbname(std::string_view name) {
  if (name.size() < 4)
    return false;
  std::string end(name.substr(name.size() - 4));
  for (char& c : end)
    c = upcase(c);
  return end == ".TDB";
}

// A database's run names the document it wrote.
void wrote(const Environment& env, const FileNames& files) {
  env.out << "wrote " << files.document << '\n' << std::flush;
}

// The failure of a run whose document would take the name of what it
// reads.
IoFailure selfreplacing(const FileNames& files) {
  return {files.document + ": the document would replace the " + (files.database ? "database" : "listing") +
          " itself; nothing written"};
}

bool samefile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return std::filesystem::exists(b, ec) && std::filesystem::equivalent(a, b, ec);
}

// Whether two paths name one place, the file there or not.
bool sameplace(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ea, eb;
  const auto x = std::filesystem::weakly_canonical(a, ea), y = std::filesystem::weakly_canonical(b, eb);
  return !ea && !eb && x == y;
}

// A run replaces no file that it must not: the listing or database it
// reads, its phase-name table (made when missing), a file that vellum
// did not write, nor, unless --output names it,
// a document of the other kind (a fragment with a full document or the
// reverse; a classic and a journal document replace each other). It is
// told before anything is written, by the head of what stands there.
void replaceable(const Environment& env, const FileNames& files, const std::filesystem::path& listpath,
                 const std::filesystem::path& docpath) {
  if (samefile(listpath, docpath))
    throw selfreplacing(files);
  if (sameplace(env.workdir / (env.phnames ? env.phnames->string() : files.phnames), docpath))
    throw IoFailure{files.document + ": the document would replace the phase-name table; nothing written"};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(docpath, ec))
    return; // none, or what the document's creation reports on
  std::ifstream in(docpath, std::ios::binary);
  if (!in)
    throw IoFailure{files.document + ": cannot read it to tell whether vellum wrote it: " + std::strerror(errno)};
  const DocumentKind there = kindof(in);
  if (there == DocumentKind::Other)
    throw IoFailure{files.document + ": not a document vellum wrote; not replaced (" +
                    (env.output ? "remove it, or name another --output" : "use --output") + ")"};
  const bool fragment = env.route == Route::Fragment;
  if (env.output || fulldocument(there) != fragment)
    return;
  throw IoFailure{files.document +
                  (fragment ? ": a full document of vellum's; a fragment does not replace it"
                            : ": a fragment of vellum's; a full document does not replace it") +
                  " (use --output)"};
}

// Where a run writes its document: under a temporary name that takes the
// document's own when the run completes, or a stream that tests and the
// fuzz targets give.
class Destination {
public:
  Destination(Environment& env, const std::filesystem::path& path, const std::string& name) {
    if (env.createdoc)
      given_ = env.createdoc(path);
    else
      file_ = std::make_unique<AtomicFile>(path, name);
  }
  std::ostream& stream() { return given_ ? *given_ : file_->stream(); }
  void commit() {
    if (file_)
      file_->commit();
  }

private:
  std::unique_ptr<AtomicFile> file_;
  std::unique_ptr<std::ostream> given_;
};

// The phase-name table of a run: --phnames, or phnames.lis beside the
// listing (made empty when it is missing).
std::unique_ptr<PhaseNames> phasenames(Environment& env, const FileNames& files) {
  const bool custom = env.phnames.has_value();
  const std::string file = custom ? env.phnames->string() : files.phnames;
  return std::make_unique<PhaseNames>(env.workdir / file, !custom, env.out, file, env.tablechanges);
}

// Room for the journal's table rows while they wait for their table's
// head: a file of the run's own, nameless from the start (removed from its
// folder once open), or a string stream for a run whose document is a
// stream too.
std::unique_ptr<std::iostream> journalscratch(const Environment& env) {
  if (env.createdoc)
    return std::make_unique<std::stringstream>();
  std::string why;
  auto io = std::make_unique<std::fstream>(scratchfile("tables", why));
  if (!why.empty())
    throw IoFailure{why};
  return io;
}

// The journal document of `a` and its phases, through scratch files, its
// phases named through `table`; the first expression it cannot read, when
// `aswritten` does not take it.
std::optional<Report> journaldocument(Environment& env, const FileNames& files, Destination& doc, PhaseNames& table,
                                      const assessment::Assessment& a, assessment::Phases& phases,
                                      std::vector<Report>* aswritten, std::vector<Report>& notes) {
  const bool fragment = env.route == Route::Fragment;
  const auto scratch = journalscratch(env), others = journalscratch(env);
  Document out(doc.stream(), files.document);
  out.exact(markline(files.listing, fragment));
  std::vector<std::string> elements;
  for (const assessment::Element& e : a.elements)
    elements.emplace_back(e.symbol);
  journal::PhaseForms phaseforms(table, std::move(elements));
  journal::Style style;
  style.fragment = fragment;
  style.stem = std::filesystem::path(files.document).stem().string();
  style.aswritten = aswritten;
  style.notes = &notes;
  const auto malformed = journal::writejournal(a, phases, phaseforms, out, *scratch, *others, style);
  // The phases without a typeset name, in one line: the first ten named.
  if (const std::vector<std::string>& unnamed = phaseforms.unnamed(); !unnamed.empty()) {
    std::string line =
        std::to_string(unnamed.size()) + (unnamed.size() == 1 ? " phase has no typeset name and is set upright: "
                                                              : " phases have no typeset name and are set upright: ");
    for (std::size_t i = 0; i < unnamed.size() && i < 10; ++i)
      line += (i ? ", " : "") + unnamed[i];
    if (unnamed.size() > 10)
      line += ", ... (" + std::to_string(unnamed.size() - 10) + " more)";
    env.out << " " << line << (unnamed.size() == 1 ? "; add it to " : "; add them to ") << table.label() << '\n';
  }
  if (!malformed)
    out.finish();
  return malformed;
}

// The journal document of a database: the assessment of its chosen
// system, its phases one at a time, as its source gives them.
Outcome journaldatabase(Environment& env, const Input& in) {
  const tdb::Source source(*in.file, in.files.listing, requestof(env));
  const tdb::Given& given = source.given();
  if (!given.assessment)
    return ending(env, judged(env, in, source.verdict()));
  Destination doc(env, in.docpath, in.files.document);
  std::vector<Report> notes; // the tables' own, after the database's
  if (const auto malformed = journaldocument(env, in.files, doc, *phasenames(env, in.files), *given.assessment,
                                             *given.phases, nullptr, notes))
    return {kStopped, said(in.files.listing, *malformed), {}};
  doc.commit();
  env.out << std::flush;
  wrote(env, in.files);
  Outcome outcome = ending(env, judged(env, in, source.verdict()), in.docpath);
  if (env.err)
    for (const Report& n : notes)
      *env.err << said(in.files.listing, n) << '\n';
  return outcome;
}

// With --phases, the notes on the phases and functions left out are not
// shown one by one: one note at the end counts them.
void ofshown(std::vector<Report>& notes, const PhaseChoice* chosen) {
  if (!chosen)
    return;
  const auto away = [&](const Report& r) { return r.line > 0 && !chosen->shows(r.line); };
  const auto n = static_cast<std::size_t>(std::count_if(notes.begin(), notes.end(), away));
  if (n == 0)
    return;
  std::erase_if(notes, away);
  notes.push_back(outsidecount(n));
}

// A listing's assessment as the classic routines read it (listingfacts.hpp),
// its phases those that --phases names, with the functions they reach, or
// every one. `term` hears what the routines say before they stop.
struct ListingRead {
  ListingRead(Listing& lines, PhaseNames& table, std::ostream& term, const std::vector<std::string>& phasesnamed)
      : facts(lines, table, term, a) {
    if (!phasesnamed.empty())
      chosen.emplace(facts, a, phasesnamed);
  }
  // The element table and the species; throws what the routines throw.
  void begin() { facts.begin(); }
  assessment::Phases& phases() { return chosen ? static_cast<assessment::Phases&>(*chosen) : facts; }
  const PhaseChoice* choice() const { return chosen ? &*chosen : nullptr; }
  // Every phase that --phases names is one of the listing's, once its
  // phases have all been read.
  void allfound(const FileNames& files) const {
    if (const std::string missing = chosen ? chosen->missing() : ""; !missing.empty())
      throw IoFailure{files.listing + ": no phase " + quote(missing) + " in the listing"};
  }

  assessment::Assessment a;
  ListingFacts facts;
  std::optional<PhaseChoice> chosen;
};

// What a classic document of a listing shows under --phases: the phases
// named and the functions they reach, which a listing gives only after
// its phases. So a reading of the whole listing, opened once more, comes
// first, by the classic routines and their rules (element rows included).
// A reading that stops or fails gives what it found: the document's own
// reading stops or fails where it did, and says so.
Shown shownof(const Environment& env, const Input& in, PhaseNames& table) {
  const std::unique_ptr<std::istream> again =
      env.openlisting ? env.openlisting(in.listpath) : openfile(in.listpath, in.files.listing, "listing");
  TextOnly looked(again->rdbuf(), in.files.listing);
  std::istream file(&looked);
  Listing lines(file, in.files.listing);
  Nowhere quiet;
  ListingRead read(lines, table, quiet, env.request.phases);
  read.facts.wholeelements = false;
  Shown shown;
  try {
    read.begin();
    assessment::Phase ph;
    while (read.phases().next(ph))
      shown.phases.insert(upcased(ph.name));
  } catch (const Stop&) {
    return shown;
  } catch (const IoFailure&) {
    return shown;
  }
  read.allfound(in.files);
  shown.functions = read.chosen->functions();
  return shown;
}

// The notes of a listing's reading, in the order of their lines: its
// file's (its encoding, its NUL bytes) and its lines' (text past column
// 80).
std::vector<Report> readnotes(const Listing& lines, const TextOnly& text) {
  std::vector<Report> notes = text.notes();
  if (auto past = lines.pastnote())
    notes.push_back(std::move(*past));
  bylines(notes);
  return notes;
}

// Notes of a classic run on the error stream.
void saynotes(Environment& env, const std::string& file, const std::vector<Report>& notes) {
  if (env.err)
    for (const Report& n : notes)
      *env.err << said(file, n) << '\n';
}

// The journal document of a listing, read by the classic routines
// themselves: it completes where the classic document does, and a stop or
// a failure ends it as it ends the classic run (the caller words it). An
// expression that is no arithmetic is set as it stands, with a note.
Outcome journallisting(Environment& env, Input& in) {
  Listing& lines = in.lines.emplace(*in.file, in.files.listing);
  // The table is the journal's: the routines, which do not typeset here,
  // look nothing up in it.
  const auto table = phasenames(env, in.files);
  ListingRead read(lines, *table, env.out, env.request.phases);
  std::vector<Report> aswritten;
  // The reading's notes, in the listing's order, once: when the document
  // is made or the run ends early.
  bool told = false;
  const auto notes = [&] {
    if (told || !env.err)
      return;
    told = true;
    std::vector<Report> all = read.facts.notes();
    all.insert(all.end(), aswritten.begin(), aswritten.end());
    bylines(all);
    ofshown(all, read.choice());
    among(all, readnotes(lines, *in.text));
    saynotes(env, in.files.listing, all);
  };
  try {
    read.begin();
    Destination doc(env, in.docpath, in.files.document);
    const auto malformed = journaldocument(env, in.files, doc, *table, read.a, read.phases(), &aswritten, aswritten);
    read.allfound(in.files);
    notes();
    // Never, in fact: every expression it cannot read is set as written.
    if (malformed)
      return {kStopped, said(in.files.listing, *malformed), {}};
    doc.commit();
  } catch (...) {
    // A database read as a listing stops on what it is, and the notes of
    // its reading say nothing of it.
    if (!lines.database())
      notes();
    throw;
  }
  env.out << "  read  " << read.facts.lines() << " lines\n" << std::flush;
  return {kCompleted, "", in.docpath};
}

// The findings of a check and what its reading noted, on the terminal
// output, one line each in the source's order (the reading's notes first
// at a line, those on the whole source last), then the closing line. Its
// status says whether it found an error.
Outcome findings(Environment& env, const Input& in, check::Summary summary, std::vector<check::Finding> read) {
  read.insert(read.end(), summary.findings.begin(), summary.findings.end());
  std::stable_sort(read.begin(), read.end(),
                   [](const check::Finding& x, const check::Finding& y) { return beforeline(x.line, y.line); });
  summary.findings = std::move(read);
  for (const check::Finding& f : summary.findings)
    env.out << check::findingline(in.files.listing, f) << '\n';
  env.out << check::closing(in.files.listing, summary) << '\n' << std::flush;
  if (!env.out)
    throw IoFailure{"standard output: cannot write the findings"};
  return {summary.count(check::Severity::Error) > 0 ? kStopped : kCompleted, "", {}};
}

// What a check's reading noted, as findings: reports (notes, or the
// errors that end the reading) and the file's own notes (its encoding a
// note, a NUL byte read as a blank a warning).
void heard(std::vector<check::Finding>& read, const std::vector<Report>& reports) {
  for (const Report& r : reports)
    read.push_back({r.line, r.note ? check::Severity::Note : check::Severity::Error, quote(r.text, r.text.size())});
}

void filenotes(std::vector<check::Finding>& read, const TextOnly& text) {
  if (const auto& e = text.encoding())
    read.push_back({e->line, check::Severity::Note, e->text});
  if (const auto n = text.nuls())
    read.push_back({n->line, check::Severity::Warning, n->text});
}

// The check of a database, told by findings(); no document. It stops where
// its reading stops (the caller words it).
Outcome checkdatabase(Environment& env, const Input& in) {
  const tdb::Source source(*in.file, in.files.listing, requestof(env));
  const tdb::Given& given = source.given();
  if (!given.assessment)
    return ending(env, judged(env, in, source.verdict()));
  check::Summary summary = check::check(*given.assessment, *given.phases);
  std::vector<check::Finding> read;
  heard(read, source.verdict().reports);
  read.insert(read.end(), summary.reading.begin(), summary.reading.end());
  filenotes(read, *in.text);
  return findings(env, in, std::move(summary), std::move(read));
}

// The check of a listing, likewise.
Outcome checklisting(Environment& env, Input& in) {
  Listing& lines = in.lines.emplace(*in.file, in.files.listing);
  const auto table = phasenames(env, in.files);
  ListingRead listing(lines, *table, env.out, env.request.phases);
  listing.begin();
  check::Summary summary = check::check(listing.a, listing.phases());
  listing.allfound(in.files);
  std::vector<Report> notes = listing.facts.notes();
  ofshown(notes, listing.choice());
  std::vector<check::Finding> read;
  heard(read, notes);
  read.insert(read.end(), summary.reading.begin(), summary.reading.end());
  filenotes(read, *in.text);
  if (const auto past = lines.pastnote())
    heard(read, {*past});
  return findings(env, in, std::move(summary), std::move(read));
}

// A database's listing on the terminal output (--listing), made as it is
// copied there: whole, whatever its verdict.
Outcome listingrun(Environment& env, const Input& in) {
  const tdb::Source source(*in.file, in.files.listing, requestof(env), tdb::Source::Reader::Copy);
  if (std::istream* listing = source.given().listing; listing && listing->peek() != std::istream::traits_type::eof())
    env.out << listing->rdbuf();
  const tdb::Verdict verdict = judged(env, in, source.verdict());
  env.out.flush();
  Outcome o = ending(env, verdict);
  if (!env.out && listed(verdict))
    throw IoFailure{"standard output: cannot write the listing"};
  return o;
}

// The classic routines' notes, at lines of the listing (of the one made
// from a database, which says so), a listing's among its reading's.
void classicnotes(Environment& env, const Input& in, const std::vector<Report>& set) {
  const bool database = in.files.database;
  std::vector<Report> notes = database ? std::vector<Report>() : readnotes(*in.lines, *in.text);
  for (Report n : set) {
    if (database) {
      n.text = "listing line " + std::to_string(n.line) + ": " + n.text;
      n.line = 0;
    }
    notes.push_back(std::move(n));
  }
  bylines(notes);
  saynotes(env, in.files.listing, notes);
}

// The classic document of a listing, or of the listing that a database's
// source makes of its chosen system, converted like any other.
Outcome classicrun(Environment& env, Input& in) {
  const bool database = in.files.database;
  std::istream* text = in.file.get();
  if (database) {
    in.source = std::make_unique<tdb::Source>(*in.file, in.files.listing, requestof(env));
    text = in.source->given().listing;
    if (!text)
      return binary(in, ending(env, judged(env, in, in.source->verdict())));
  }
  // The document is written under a temporary name and takes its own
  // only when the run completes; tests and the fuzz target give a
  // stream.
  Destination doc(env, in.docpath, in.files.document);
  Document out(doc.stream(), in.files.document);
  in.lines.emplace(*text, in.files.listing);
  const auto table = phasenames(env, in.files);
  Context ctx{*in.lines, out, env.out, *table, {}, {}, {}};
  // A listing's phases chosen: a first reading finds what they reach.
  Shown shown;
  if (!database && !env.request.phases.empty()) {
    shown = shownof(env, in, *table);
    ctx.shown = &shown;
  }
  for (std::string_view rec : kClassicOpening)
    out.exact(rec);
  const int nlines = sections(ctx);
  out.listrec("\\end{document}");
  out.finish();
  // A listing made as it was read is known whole only now: the
  // database's verdict says whether the document is written.
  std::optional<tdb::Verdict> verdict;
  if (in.source) {
    verdict = judged(env, in, in.source->verdict());
    if (!listed(*verdict))
      return binary(in, ending(env, *verdict));
  }
  doc.commit();
  env.out << "  read  " << nlines << " lines\n" << std::flush;
  classicnotes(env, in, ctx.notes);
  if (!verdict)
    return {kCompleted, "", in.docpath};
  wrote(env, in.files);
  return ending(env, *verdict, in.docpath);
}

// Opens the input's file and reads it as text.
void open(const Environment& env, Input& in) {
  in.opened = env.openlisting ? env.openlisting(in.listpath)
                              : openfile(in.listpath, in.files.listing, in.files.database ? "database" : "listing");
  in.text.emplace(in.opened->rdbuf(), in.files.listing);
  in.file = std::make_unique<std::istream>(&*in.text);
}

// What a listing's run is asked for and cannot do (none: empty): a listing
// holds its system already, and converting it whole under a chosen system
// would hand the user another document than asked for.
std::string misuse(const Environment& env, const Input& in) {
  if (in.files.database)
    return {};
  if (env.route == Route::Listing)
    return "--listing takes a database (.tdb)";
  return env.request.elements.empty() ? std::string() : "--elements takes a database (.tdb)";
}

// A listing's reading notes on the error stream, for a run that ended
// early. (The journal's run of a listing tells them among its own.)
void readsaid(Environment& env, const Input& in) {
  if (!in.files.database && in.lines && in.text && !journalstyle(env.route))
    saynotes(env, in.files.listing, readnotes(*in.lines, *in.text));
}

// A run that stopped on its input's content: a database's verdict, and
// the line it stopped at (a database's, of the listing made from it).
Outcome stopped(Environment& env, const Input& in, const Stop& stop) {
  env.out.flush();
  if (in.source)
    say(env, judged(env, in, in.source->verdict()));
  const bool database = in.files.database;
  // A database read as a listing stops on what it is, and its reading's
  // notes say nothing of it.
  if (stop.whole || (!stop.journals && !database && in.lines && in.lines->database()))
    return {kStopped, "vellum: " + in.files.listing + ": " + Listing::notlisting().message, {}};
  readsaid(env, in);
  const std::string line = std::to_string(in.lines ? in.lines->count() : 0);
  return {kStopped,
          "vellum: " + in.files.listing + (database ? ": listing line " + line : ":" + line) + ": " + stop.message,
          {}};
}

// A run that failed on a file or a stream.
Outcome failed(Environment& env, const Input& in, const IoFailure& failure) {
  env.out.flush();
  if (in.source)
    say(env, judged(env, in, in.source->verdict()));
  if (!in.text || in.text->failure().empty())
    readsaid(env, in);
  return {kFailed, "vellum: " + failure.what, {}};
}

} // namespace

void debugs() {}

FileNames filenames(std::string_view name, std::string_view tag) {
  // The folder part, up to and including the last "/", and the file name.
  const std::size_t slash = name.rfind('/');
  const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string dir(name.substr(0, base));
  const std::string_view file = name.substr(base);
  const std::size_t dot = file.find('.');
  FileNames files;
  files.listing = dot == std::string_view::npos ? std::string(name) + ".dat" : std::string(name);
  files.database = tdbname(files.listing);
  // A listing's document is its file name up to the first "."; a
  // database's drops only its ".tdb" (AlZn_v1.2.tdb gives AlZn_v1.2.tex),
  // and a chosen system adds its symbols (x-al-zn.tex).
  const std::size_t stem = files.database ? file.size() - 4 : dot == std::string_view::npos ? file.size() : dot;
  files.document =
      dir + std::string(file.substr(0, stem)) + (files.database ? std::string(tag) : std::string()) + ".tex";
  files.phnames = dir + "phnames.lis";
  return files;
}

Outcome dialogue(Environment& env) {
  env.out << kBanner << std::flush;
  // One line, read character by character: a block read would wait for more
  // than the user types.
  std::string answer;
  if (!std::getline(env.in, answer))
    return {kFailed, "vellum: no listing name: the terminal input ended", {}};
  if (!answer.empty() && answer.back() == '\r')
    answer.pop_back();
  const std::string_view name = stripped(answer);
  if (name.empty())
    return {kFailed, "vellum: no listing name given", {}};
  return convert(env, name);
}

Outcome convert(Environment& env, std::string_view name) {
  Input in;
  in.files = filenames(name, env.documenttag);
  if (env.output)
    in.files.document = *env.output;
  in.listpath = env.workdir / in.files.listing;
  in.docpath = env.workdir / in.files.document;
  try {
    open(env, in);
    if (const std::string why = misuse(env, in); !why.empty())
      return {kFailed, "vellum: " + in.files.listing + ": " + why, {}};
    switch (env.route) {
    case Route::Check:
      return binary(in, in.files.database ? checkdatabase(env, in) : checklisting(env, in));
    case Route::Listing:
      return binary(in, listingrun(env, in));
    case Route::Journal:
    case Route::Fragment:
      replaceable(env, in.files, in.listpath, in.docpath);
      return in.files.database ? binary(in, journaldatabase(env, in)) : journallisting(env, in);
    case Route::Classic:
      break;
    }
    replaceable(env, in.files, in.listpath, in.docpath);
    return classicrun(env, in);
  } catch (const Stop& stop) {
    return stopped(env, in, stop);
  } catch (const IoFailure& failure) {
    return failed(env, in, failure);
  }
}

} // namespace vellum
