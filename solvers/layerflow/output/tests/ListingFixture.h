#pragma once

// The print-file tests' fixture: each run of a listing captured with the
// records it went through, and a gfortran program that writes the same
// records with the same layouts (CP932 literals), whose files must agree
// with the runs byte for byte.

#include "GfortranRunner.h"
#include "OutputFixture.h"

#include "layerflow/core/Constants.h"
#include "layerflow/core/PrintFile.h"
#include "layerflow/output/Listings.h"

#include <solver/Cp932.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lftest {

using namespace layerflow;

struct Record {
    std::string layout;
    solver::FormatValues values;
};

// One listing run: the print file it wrote and the records it went through.
struct ListingRun {
    std::string name;
    std::string bytes;
    std::vector<Record> records;
};

// Fortran format of a layout: items joined by commas, and a 0P before an F
// field that follows a scale factor (F fields are never scaled here).
inline std::string fortranFormat(const std::string& layout)
{
    std::vector<std::string> items;
    std::string cur;
    bool quoted = false;
    for (char ch : layout) {
        if (ch == '"') quoted = !quoted;
        if (!quoted && ch == ' ') {
            if (!cur.empty()) items.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) items.push_back(cur);
    std::string f = "(";
    bool scaled = false;
    bool afterOpen = true;
    for (const std::string& it : items) {
        std::string item = it;
        if (item == "Q") item = "'\"'";
        if (item[0] != '"' && item[0] != '\'') {
            if (item.find('P') != std::string::npos) scaled = true;
            const std::size_t digits = item.find_first_not_of("0123456789");
            if (scaled && digits != std::string::npos && item[digits] == 'F') {
                item = "0P," + item;
                scaled = false;
            }
        }
        if (item != ")" && !afterOpen) f += ",";
        f += item;
        afterOpen = item.back() == '(';
    }
    return f + ")";
}

class Listings : public lftest::CaseTest {
protected:
    void SetUp() override
    {
        CaseTest::SetUp();
        resetConditions();
        setConstantsBlock(constants());
        setListingClock([] { return std::string("12:34:56"); });
    }
    void TearDown() override
    {
        setListingClock(nullptr);
        setListingTap(nullptr);
        setPrintFile(nullptr);
        CaseTest::TearDown();
    }

    // Runs `body` with the print channel on a file of its own.
    ListingRun capture(const std::string& name, const std::function<void()>& body)
    {
        ListingRun run;
        run.name = name;
        const std::string file = path(name + ".txt");
        std::FILE* f = std::fopen(file.c_str(), "wb");
        setPrintFile(f);
        setListingTap([&](const std::string& layout, const solver::FormatValues& values) {
            run.records.push_back({layout, values});
        });
        body();
        setListingTap(nullptr);
        setPrintFile(nullptr);
        std::fclose(f);
        run.bytes = lftest::readText(file);
        return run;
    }

    // The gfortran program writes every run's records to run_<i>.txt; each
    // must equal the run's print file.
    void expectFortranAgrees(const std::vector<ListingRun>& runs)
    {
        const std::string fc = LFOUT_GFORTRAN;
        if (fc.empty()) GTEST_SKIP() << "gfortran not installed";
        std::map<std::string, int> labels;
        std::string body, formats;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            body += "  open(10, file='run_" + std::to_string(i) + ".txt', status='replace', form='formatted')\n";
            for (const Record& r : runs[i].records) {
                auto it = labels.find(r.layout);
                if (it == labels.end()) {
                    it = labels.emplace(r.layout, 1000 + static_cast<int>(labels.size())).first;
                    formats += std::to_string(it->second) + " format" + solver::toCp932(fortranFormat(r.layout)) + "\n";
                }
                body += "  write(10, " + std::to_string(it->second) + ")";
                for (std::size_t k = 0; k < r.values.size(); ++k)
                    body += (k ? ", " : " ") + testutil::fortranValue(r.values[k]);
                body += "\n";
            }
            body += "  close(10)\n";
        }
        const std::string src = "program listings\n  implicit none\n" + body + formats + "end program\n";
        lftest::writeText(dir_ / "listings.f90", src);
        std::string out;
        ASSERT_EQ(lftest::runCommand("cd " + lftest::shellQuote(dir_.string()) + " && " + lftest::shellQuote(fc) +
                                         " -ffree-line-length-none -o listings listings.f90 && ./listings",
                                     &out),
                  0)
            << out;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const std::string expected = lftest::readText(dir_ / ("run_" + std::to_string(i) + ".txt"));
            EXPECT_FALSE(runs[i].bytes.empty()) << runs[i].name;
            EXPECT_EQ(runs[i].bytes, expected) << runs[i].name;
        }
    }

    // Every run decodes as CP932 without error.
    void expectIconvClean(const std::vector<ListingRun>& runs)
    {
        for (const ListingRun& run : runs) {
            const std::string file = path(run.name + ".cp932");
            writeText(file, run.bytes);
            EXPECT_EQ(runCommand("iconv -f CP932 -t UTF-8 " + shellQuote(file) + " > /dev/null", nullptr), 0)
                << run.name;
        }
    }
};

} // namespace lftest
