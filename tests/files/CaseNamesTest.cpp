// The two file names of a case and its name, from whatever name the user gave.
#include <gtest/gtest.h>

#include "files/RFiles.h"

namespace orvane {
namespace {

TEST(CaseNames, BothFileNamesFollowFromAnyName) {
  const struct {
    const char* name;
    const char* rls;
    const char* dtt;
  } rows[] = {
      {"/data/case1.dtt", "/data/case1.rls", "/data/case1.dtt"},
      {"/data/case1.rls", "/data/case1.rls", "/data/case1.dtt"},
      {"/data/case1", "/data/case1.rls", "/data/case1.dtt"},
      {"/data/case1.DTT", "/data/case1.rls", "/data/case1.DTT"},
      {"/data/case1.Rls", "/data/case1.Rls", "/data/case1.dtt"},
      {"/data/notes.txt", "/data/notes.txt", "/data/notes.dtt"},
      {"case.d", "case.d", "case.dtt"},
      {"case.dttx", "case.dttx.rls", "case.dttx.dtt"},
      {"ab", "ab.rls", "ab.dtt"},
      {"a.b", "a.b.rls", "a.b.dtt"},  // three characters or fewer: always extended
      // A "." in a folder name is no extension.
      {"/d/xy.z/a", "/d/xy.z/a.rls", "/d/xy.z/a.dtt"},
      {"/d/x.dtt/ab", "/d/x.dtt/ab.rls", "/d/x.dtt/ab.dtt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TCaseFileNames names = DeriveCaseFileNames(row.name);
    EXPECT_EQ(names.Realisations, row.rls);
    EXPECT_EQ(names.Assessments, row.dtt);
  }
}

TEST(CaseNames, CaseNameIsTheFileNameBeforeItsFirstDot) {
  const struct {
    const char* path;
    const char* name;
  } rows[] = {
      {"/data/case1.dtt", "case1"}, {"/data/my.case.rls", "my"},
      {"/data/v1.2/case", "case"},  {"case", "case"},
      {"NONAME.rls", "NONAME"},     {"/data/.hidden", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(CaseNameOf(row.path), row.name);
  }
}

}  // namespace
}  // namespace orvane
