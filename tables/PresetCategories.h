// The five category vocabularies that tag presets ("Category", "Source", "Timbre", "Expression",
// "Style"): bit i of a program's attribute word k stands for entry i of vocabulary k. The preset
// pool filters by them and the editor's category buttons show them. Constant data; any thread.
#pragma once

inline constexpr int kCategoryTypes = 5;
inline constexpr int kCategoryEntries = 32;
inline constexpr int kCategoryButtons = 18; // entries the editor's buttons show

// "Category", "Source", "Timbre", "Expression", "Style"; "" for other types.
const char* GetCategoryTypeName(int type);
// Entry index of vocabulary type; "" outside 0..4 / 0..31.
const char* GetCategoryName(int type, int index);
