// main.cpp: morvane-run, the demo's steps and sequences without a window:
// one picture, a picture pair or every picture of a folder, with the results
// document, the destination image, a table and a CSV summary.
#include "documents.h"
#include "executor.h"
#include "paths.h"
#include "program.h"
#include "ui_port.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The spellings here have to match those compared in parse. The exceptions are --help, --version
// and --list-steps, which main handles before parse runs.
const char* const kUsage = R"(Usage: morvane-run [options] IMAGE [IMAGE2]
Runs the demo's sample sequence (or another sequence, or one catalogue step)
on IMAGE as Source1 and IMAGE2 as Source2.

Modes:
  --sequence FILE    run this sequence instead of the sample sequence
  --step NAME        run one catalogue step as the Test Step button does
  --batch DIR        run on every .bmp, .jpg, .jpeg and .png picture of DIR
                     in turn (sorted by name); IMAGE is then not given
Step options:
  --catalogue FILE   read the step from FILE instead of the shipped catalogue
  --set P=V          set parameter P of the step to V (repeatable)
  --roi L,T,R,B      set the step's region
Inputs:
  --source2 FILE     the second source (else IMAGE2, else the setting)
  --data DIR         the demo's data folder (catalogue, sequence, fonts)
  --font DIR         the font folder that the font command would choose
  --model FILE       the search model that a model-loading step would choose
  --model-list FILE  the model list that a list-loading step would choose
  --profile FILE     the colour profile that a profile-loading step would choose
Output:
  --output DIR       where MorvaneResults.xml, Dest.bmp and summary.csv go
                     (default .; one folder per picture in a batch)
  --quiet            no table on stdout and no progress bar
  --list-steps       print the step table and exit
  --help, --version
Exit status: 0 all steps succeeded, 1 a step or picture failed, 2 usage error.
)";

// The command line as text, filled by parse. An empty string means that the option was not given,
// so an option passed with an empty value counts as absent.
struct Options {
    std::string sequence, step, batch, catalogue, roi, source2, data, font, model, modelList, profile;
    std::string output = ".";
    // Name and value pairs in command-line order. The order counts, because a later pair for the
    // same parameter overwrites an earlier one.
    std::vector<std::pair<std::string, std::string>> sets;
    // The arguments that are not options: IMAGE and IMAGE2, or at most IMAGE2 with --batch.
    std::vector<std::string> images;
    bool quiet = false;
};

// Thrown by parse and by the checks before the run, and caught in main, which prints the message
// and exits with 2. It does not derive from std::exception and so needs its own handler.
struct UsageError {
    std::string message;
};

// One row of the table and the summary.
struct Row {
    std::string image;
    // Steps count from 1. The value 0 marks a row that stands for no step, such as a picture that
    // did not load or a sequence that failed as a whole.
    int32_t index = 0;
    std::string step;
    int32_t code = 0;
    std::string message;
    double ms = 0;
    // The key numbers of the step's result, or the failure text when there is one.
    std::string results;
};

// Choosers answer with what the options preloaded; the rest cancel and say so.
class RunnerInterface : public demo::HeadlessInterface {
public:
    explicit RunnerInterface(const Options& o) : options_(o) {}
    std::optional<std::string> openFile(const std::string&, const std::string& filter) override {
        // The file pattern in the filter tells which kind of file the step wants. A pattern whose
        // option was not given falls through to the cancelled answer.
        if (filter.find("*.mvmdl") != std::string::npos && !options_.model.empty()) return options_.model;
        if (filter.find("*.mvml") != std::string::npos && !options_.modelList.empty()) return options_.modelList;
        if (filter.find("*.mvc") != std::string::npos && !options_.profile.empty()) return options_.profile;
        return cancelled(filter);
    }
    std::optional<std::string> saveFile(const std::string&, const std::string& filter) override {
        return cancelled(filter);
    }
    std::optional<std::string> chooseFolder(const std::string&) override {
        // The folder chooser has no filter to tell requests apart, so each request for a folder
        // gets the font folder.
        if (!options_.font.empty()) return options_.font;
        return cancelled("a folder");
    }

private:
    std::optional<std::string> cancelled(const std::string& what) {
        // The note goes to stderr, so the table on stdout stays free of it.
        std::cerr << "morvane-run: a step asked for " << what << "; cancelled (see --font, --model, --model-list, --profile)\n";
        return std::nullopt;
    }
    // Held by reference: the options must outlive this object. They live in main for the whole
    // run.
    const Options& options_;
};

std::string fixed4(double v) {
    // Large enough for any finite double: the longest has a sign, 309 digits, a point and 4
    // decimals, 315 characters in all. std::to_chars also ignores the locale, so the decimal mark
    // is a point in the table and in the CSV.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 4);
    return ec == std::errc() ? std::string(buffer, end) : "0.0000";
}

// The result element's other attributes, then its children counted by name.
std::string keyNumbers(const pugi::xml_document& results) {
    // Only the first element under Results is read. With no results the node is empty, both loops
    // do nothing and the text is empty.
    const pugi::xml_node r = results.child("Results").first_child();
    std::string text;
    // Puts one space between items and none before the first.
    const auto add = [&](const std::string& item) { text += (text.empty() ? "" : " ") + item; };
    for (pugi::xml_attribute a = r.first_attribute(); a; a = a.next_attribute()) {
        const std::string name = a.name();
        // These two are left out because the row has columns of its own for the code and the time.
        if (name != "ResultCode" && name != "Time") add(name + "=" + a.value());
    }
    // A vector and not a map, so that names keep the order in which they first appear. Children A,
    // B, A give "A*2 B*1".
    std::vector<std::pair<std::string, int>> counts;
    for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
        // Text and comments between the elements are not counted.
        if (c.type() != pugi::node_element) continue;
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& p) { return p.first == c.name(); });
        if (it == counts.end()) counts.emplace_back(c.name(), 1);
        else ++it->second;
    }
    for (const auto& [name, n] : counts) add(name + "*" + std::to_string(n));
    return text;
}

// RFC 4180: fields with a comma, quote or line break are quoted, quotes doubled.
std::string csvField(const std::string& s) {
    // Most fields need no quoting and are returned unchanged. A field such as a"b,c comes out as
    // "a""b,c".
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

std::string csvOf(const std::vector<Row>& rows) {
    // The column order must match the order in which the loop below joins the fields. Lines end
    // with CR LF, as the RFC has it.
    std::string text = "image,index,step,code,message,ms,results\r\n";
    for (const Row& r : rows)
        text += csvField(r.image) + "," + std::to_string(r.index) + "," + csvField(r.step) + "," +
                std::to_string(r.code) + "," + csvField(r.message) + "," + fixed4(r.ms) + "," + csvField(r.results) +
                "\r\n";
    return text;
}

void printRow(const Row& r, bool withImage) {
    // The line is built in a string stream first and goes to stdout in one piece.
    std::ostringstream line;
    // The picture's name is printed only in a batch, where run also adds the image column to the
    // header.
    if (withImage) line << r.image << "  ";
    line << std::to_string(r.index) << "  " << r.step << "  " << r.code << "  " << r.message << "  " << fixed4(r.ms)
         << " ms";
    if (!r.results.empty()) line << "  " << r.results;
    std::cout << line.str() << "\n";
}

bool isPicture(const fs::path& p) {
    std::string ext = p.extension().string();
    // The extension is lowered, so ".JPG" matches too. The lambda takes unsigned char because
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".bmp" || ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

Options parse(int argc, char** argv) {
    Options o;
    // Returns the argument after option i and moves i onto it, so that the loop does not read the
    // value as an option or an image. The next argument is taken whatever it looks like, even with
    // a leading dash.
    const auto value = [&](int& i) -> std::string {
        if (i + 1 >= argc) throw UsageError{std::string(argv[i]) + " needs a value"};
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--sequence") o.sequence = value(i);
        else if (a == "--step") o.step = value(i);
        else if (a == "--batch") o.batch = value(i);
        else if (a == "--catalogue") o.catalogue = value(i);
        else if (a == "--roi") o.roi = value(i);
        else if (a == "--source2") o.source2 = value(i);
        else if (a == "--data") o.data = value(i);
        else if (a == "--font") o.font = value(i);
        else if (a == "--model") o.model = value(i);
        else if (a == "--model-list") o.modelList = value(i);
        else if (a == "--profile") o.profile = value(i);
        else if (a == "--output") o.output = value(i);
        else if (a == "--quiet") o.quiet = true;
        else if (a == "--set") {
            const std::string s = value(i);
            // The split is at the first equals sign, so "P=a=b" sets P to "a=b" and "P=" sets an
            // empty text. "=5" has no name and is refused.
            const std::size_t eq = s.find('=');
            if (eq == std::string::npos || eq == 0) throw UsageError{"--set wants P=V, not \"" + s + "\""};
            o.sets.emplace_back(s.substr(0, eq), s.substr(eq + 1));
        } else if (a.size() > 1 && a[0] == '-') throw UsageError{"unknown option " + a};
        else o.images.push_back(a);
    }
    // The combinations are checked after the loop, so the order of the options on the command line
    // does not matter.
    if (!o.step.empty() && !o.sequence.empty()) throw UsageError{"--step and --sequence exclude each other"};
    if (o.step.empty() && (!o.catalogue.empty() || !o.sets.empty() || !o.roi.empty()))
        throw UsageError{"--catalogue, --set and --roi need --step"};
    // Without --batch one or two images are needed. With it none or one is allowed, and that one
    // is the second source.
    if (o.batch.empty() ? (o.images.empty() || o.images.size() > 2) : o.images.size() > 1)
        throw UsageError{o.batch.empty() ? "give IMAGE and at most IMAGE2" : "with --batch give at most IMAGE2"};
    if (o.images.size() == 2 && !o.source2.empty()) throw UsageError{"give IMAGE2 or --source2, not both"};
    return o;
}

// The error code overload keeps a missing or unreachable path from throwing a filesystem error, so
// it ends as a usage error with status 2.
void requireFile(const std::string& path, const char* what) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) throw UsageError{std::string(what) + " " + path + " is not a readable file"};
}

// The step element with --set and --roi applied.
void applyStepOptions(pugi::xml_node step, const Options& o) {
    // A parameter or attribute that the element lacks is added, so --set also works for values
    // that the catalogue leaves out. The node is a handle, and the changes land in the caller's
    // document.
    for (const auto& [name, v] : o.sets) {
        pugi::xml_node p = step.child(name.c_str());
        if (!p) p = step.append_child(name.c_str());
        pugi::xml_attribute a = p.attribute("Value");
        if (!a) a = p.append_attribute("Value");
        a.set_value(v.c_str());
    }
    if (!o.roi.empty()) {
        std::vector<std::string> edges;
        std::stringstream in(o.roi);
        // "10,20,110,80" gives four pieces. "10,20,110" gives three and is refused below.
        for (std::string e; std::getline(in, e, ',');) edges.push_back(e);
        if (edges.size() != 4) throw UsageError{"--roi wants L,T,R,B, not \"" + o.roi + "\""};
        pugi::xml_node roi = step.child("ROI");
        if (!roi) roi = step.append_child("ROI");
        const char* names[4] = {"Left", "Top", "Right", "Bottom"};
        // The names follow the order of the edges in --roi: L, T, R, B.
        for (int k = 0; k < 4; ++k) {
            // Each edge must parse as an integer, but the text itself is stored, just as a
            // catalogue file would hold it.
            if (!demo::parseInteger(edges[static_cast<size_t>(k)]))
                throw UsageError{std::string("--roi ") + names[k] + " \"" + edges[static_cast<size_t>(k)] + "\" is no 32-bit integer"};
            pugi::xml_attribute a = roi.attribute(names[k]);
            if (!a) a = roi.append_attribute(names[k]);
            a.set_value(edges[static_cast<size_t>(k)].c_str());
        }
    }
}

// Runs one command line. check must come before run: it fills the picture list, the second source
// and the sequence path or the edited catalogue, which runOne then uses for each picture. The rows
// of all pictures gather in one list for the summary.
class Runner {
public:
    explicit Runner(const Options& o) : o_(o) {}

    // Checks every input before anything runs.
    void check() {
        const demo::Paths paths = demo::findPaths(o_.data);
        if (o_.step.empty()) {
            // The path is kept as well as checked, because each picture's program gets it as its
            // sequencePath. The document parsed here serves only to find an unreadable file before
            // any picture runs, and is dropped.
            sequence_ = o_.sequence.empty() ? paths.data + "/" + demo::kSequenceFile : o_.sequence;
            pugi::xml_document doc;
            const demo::LoadResult r = demo::loadDocument(doc, sequence_);
            if (!r.ok) throw UsageError{"sequence not readable: " + r.message};
        } else {
            const std::string file = o_.catalogue.empty() ? paths.data + "/" + demo::kCatalogueFile : o_.catalogue;
            const demo::LoadResult r = demo::loadDocument(catalogue_, file);
            if (!r.ok) throw UsageError{"catalogue not readable: " + r.message};
            // The step is looked up in the catalogue_ member, so the options applied to it stay
            // there and reach each picture through the copy made in runOne.
            const pugi::xml_node step = demo::findStep(catalogue_, o_.step);
            if (!step) throw UsageError{"no step " + o_.step + " in " + file};
            applyStepOptions(step, o_);
            // The parameters must convert before anything runs.
            if (const demo::StepRow* row = demo::findRow(o_.step))
                for (const demo::ParamSpec& p : row->params) {
                    // The text is read after --set was applied, so the check covers values from
                    // the command line and from the catalogue file alike.
                    const std::string text = demo::GetParameter(step, p.name, "0");
                    const bool ok = p.type == demo::ParamType::Real      ? demo::parseReal(text).has_value()
                                    : p.type == demo::ParamType::Integer ? demo::parseInteger(text).has_value()
                                                                         : demo::parseTruth(text).has_value();
                    if (!ok) throw UsageError{"parameter " + std::string(p.name) + " = \"" + text + "\" does not convert"};
                }
        }
        if (!o_.batch.empty()) {
            std::error_code ec;
            if (!fs::is_directory(o_.batch, ec)) throw UsageError{"--batch " + o_.batch + " is not a folder"};
            // Only the folder itself is listed, not its subfolders.
            for (const auto& entry : fs::directory_iterator(o_.batch, ec))
                if (entry.is_regular_file() && isPicture(entry.path())) pictures_.push_back(entry.path().string());
            // Directory order is unspecified, so the paths are sorted to make the run order
            // repeatable. The comparison is by character code, which puts "B.bmp" before "a.bmp"
            // and "10.png" before "9.png".
            std::sort(pictures_.begin(), pictures_.end());
            if (pictures_.empty()) throw UsageError{"no pictures in " + o_.batch};
            if (!o_.images.empty()) source2_ = o_.images[0];
        } else {
            // The first image exists here, because parse refuses an empty list without --batch.
            requireFile(o_.images[0], "IMAGE");
            pictures_.push_back(o_.images[0]);
            if (o_.images.size() == 2) source2_ = o_.images[1];
        }
        // --source2 takes precedence over the image given with --batch. Without --batch, parse has
        // already refused the two together.
        if (!o_.source2.empty()) source2_ = o_.source2;
        if (!source2_.empty()) requireFile(source2_, "IMAGE2");
        // The output folder is made last, after the inputs have passed, so a usage error found
        // above leaves no new folder behind.
        if (!demo::makeFolders(fs::absolute(o_.output).string())) throw UsageError{"cannot make " + o_.output};
    }

    int run() {
        bool failed = false;
        // The bar goes to stderr, so descriptor 2 is tested: it appears when stderr is a terminal,
        // even if the table on stdout goes to a file.
        const bool bar = !o_.quiet && ::isatty(2);
        if (!o_.quiet) std::cout << (o_.batch.empty() ? "" : "image  ") << "index  step  code  message  ms  results\n";
        for (std::size_t k = 0; k < pictures_.size(); ++k) {
            // k counts the pictures already done, and the carriage return redraws the bar in
            // place. With 4 pictures and k at 3, 3 * 30 / 4 gives 22 marks and 8 spaces.
            if (bar) std::cerr << "\r[" << std::string(k * 30 / pictures_.size(), '#')
                               << std::string(30 - k * 30 / pictures_.size(), ' ') << "] " << k << "/" << pictures_.size()
                               << std::flush;
            // runOne is called whatever failed holds, so one bad picture does not stop the batch
            // but still sets the exit status.
            failed |= !runOne(pictures_[k]);
            std::string error;
            // The whole summary is written again after each picture, so a batch that is stopped
            // early still leaves the rows of the finished pictures.
            if (!demo::writeFileAtomically(o_.output + "/summary.csv", csvOf(rows_), &error)) {
                std::cerr << "morvane-run: " << error << "\n";
                failed = true;
            }
        }
        // The loop's last bar shows one picture less than the total, so the full bar is drawn
        // here.
        if (bar) std::cerr << "\r[" << std::string(30, '#') << "] " << pictures_.size() << "/" << pictures_.size() << "\n";
        return failed ? 1 : 0;
    }

private:
    // One picture as Source1; false when it or a step failed.
    bool runOne(const std::string& picture) {
        const std::string name = fs::path(picture).filename().string();
        // In a batch the folder's name keeps the picture's extension, so a.bmp and a.png get
        // separate folders.
        const std::string out = o_.batch.empty() ? o_.output : o_.output + "/" + name;
        demo::makeFolders(fs::absolute(out).string());
        // Paths, settings and program are built anew for each picture, so no image, region or
        // result carries over from the one before.
        demo::Paths paths = demo::findPaths(o_.data);
        paths.output = out;
        demo::Settings settings = demo::readSettings(paths.settings);
        // The second source replaces the setting, and this must happen before the program is
        // constructed from the settings.
        if (!source2_.empty()) settings["DefaultSource2"] = source2_;
        // Declared before the program that uses it, so it is destroyed after it.
        RunnerInterface ui(o_);
        demo::Program program(ui, paths, settings);
        // Rows from this index on belong to this picture. An index is kept and not a pointer,
        // because push_back may move the rows.
        const std::size_t first = rows_.size();
        const int32_t loaded = program.loadSource(1, picture);
        bool ok = loaded == MV_OK;
        if (!ok) {
            // A picture that does not load still gets a row, so the table and the summary account
            // for it.
            rows_.push_back({name, 0, "LoadSource1", loaded, demo::singleStepMessage(loaded), 0, "not loaded"});
        } else if (o_.step.empty()) {
            program.sequencePath = sequence_;
            int32_t index = 0;
            // The callback runs inside ExecuteSequence, once per reported step. It captures index
            // by reference, and index ends with this branch, so no sequence may run on this
            // program afterwards.
            program.onSequenceStep = [&](const pugi::xml_node& step, const demo::StepOutcome& outcome) {
                // The increment comes first, so the first step gets index 1. The key numbers have
                // to be read now, while program.results still holds this step's result.
                Row r{name, ++index, step.name(), outcome.code, demo::sequenceMessage(outcome.code), outcome.time,
                      keyNumbers(program.results)};
                // A failure text says more than the numbers and takes their place.
                if (!outcome.failure.empty()) r.results = outcome.failure;
                rows_.push_back(r);
            };
            // Both tests are needed: the code tells whether the sequence succeeded, and the
            // failure text is checked separately and gets a row of its own below.
            ok = program.ExecuteSequence() == MV_OK && program.sequenceFailure.empty();
            if (!program.sequenceFailure.empty())
                rows_.push_back({name, 0, "ExecuteSequence", MV_ERR_PARAMETERS, program.sequenceFailure, 0, ""});
            // The results are saved for a failed sequence too, so its outcome can be examined.
            saveResults(program, out);
        } else {
            // The program gets its own deep copy of the edited catalogue, so nothing it changes
            // reaches the next picture. The step is then looked up in that copy, because a node
            // belongs to its document.
            program.catalogue.document().reset(catalogue_);
            const demo::StepOutcome outcome = program.runSingleStep(demo::findStep(program.catalogue.document(), o_.step));
            rows_.push_back({name, 1, o_.step, outcome.code, demo::singleStepMessage(outcome.code), outcome.time,
                             outcome.failure.empty() ? keyNumbers(program.results) : outcome.failure});
            ok = outcome.code == MV_OK;
        }
        // Dest.bmp is written only when the picture succeeded and the destination has pixels,
        // since a step may leave no image.
        if (ok && MV_IsAllocated(program.dest.get()) != 0) {
            const std::string dest = out + "/Dest.bmp";
            if (demo::saveImageAtomically(program.dest.get(), dest) != MV_OK) {
                std::cerr << "morvane-run: cannot write " << dest << "\n";
                // A destination that cannot be written counts as a failure of the picture, even
                // though its steps succeeded.
                ok = false;
            }
        }
        if (!o_.quiet)
            for (std::size_t k = first; k < rows_.size(); ++k) printRow(rows_[k], !o_.batch.empty());
        return ok;
    }

    void saveResults(demo::Program& program, const std::string& out) {
        // Without any results no file is written.
        if (!program.results.first_child()) return;
        const demo::LoadResult saved = demo::saveDocument(program.results, out + "/" + demo::kResultsFile);
        if (!saved.ok) std::cerr << "morvane-run: " << saved.message << "\n";
    }

    // A reference to the options in main, which must outlive the runner.
    const Options& o_;
    std::string sequence_, source2_;
    // The catalogue with --set and --roi applied. It stays empty when a sequence runs, and after
    // check it is only copied from.
    pugi::xml_document catalogue_;
    std::vector<std::string> pictures_;
    std::vector<Row> rows_;
};

// Prints one line per step in table order: the name, then each parameter as name:type=default. An
// integer parameter P with default 3 starts with "P:Int=3".
void listSteps() {
    for (const demo::StepRow& row : demo::stepTable()) {
        std::cout << row.name;
        for (const demo::ParamSpec& p : row.params) {
            const char* type = p.type == demo::ParamType::Integer ? "Int" : p.type == demo::ParamType::Real ? "Double" : "Bool";
            // Defaults are stored as numbers for all types, so a truth value is first turned into
            // a bool by comparing it with 0.
            std::cout << " " << p.name << ":" << type << "="
                      << (p.type == demo::ParamType::Truth ? demo::formatTruth(p.defaultValue != 0)
                                                           : demo::formatReal(p.defaultValue));
        }
        std::cout << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Numbers are read and written without the locale, whatever it is.
    std::setlocale(LC_ALL, "");
    // These three options are looked for before parse, so they work without an image and beside
    // options that parse would refuse. Whichever comes first on the command line wins.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--version") {
            std::cout << "morvane-run " MORVANE_VERSION "\n";
            return 0;
        }
        if (a == "--list-steps") {
            listSteps();
            return 0;
        }
    }
    try {
        // Declared before the runner, which keeps a reference to it.
        const Options options = parse(argc, argv);
        Runner runner(options);
        // Bad input ends here with status 2, before the table header is printed or a step runs.
        runner.check();
        return runner.run();
    } catch (const UsageError& e) {
        std::cerr << "morvane-run: " << e.message << " (see --help)\n";
        return 2;
    } catch (const std::exception& e) {
        // Other errors, such as a filesystem exception, exit with 1 like a failed step, because
        // the command line itself was not at fault.
        std::cerr << "morvane-run: " << e.what() << "\n";
        return 1;
    }
}
