#pragma once
// Writes an installed bundle: header, table, then each asset's bytes aligned to DATA_ALIGN. Assets are
// added with their metadata; the writer places them, and Finish checks the result with the same rules
// the reader applies, so a bundle it writes always opens.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/assets/BundleTable.h"

namespace rf::core {

class BundleWriter {
  public:
    // Raw pixels are copied out of the file straight into textures; aligned starts keep that copy fast.
    static constexpr std::size_t DATA_ALIGN = 16;

    using Sink = std::function<void(const std::uint8_t* data, std::size_t size)>;

    // Throws FormatError for a refused or repeated dependency name.
    void AddDependency(const std::string& name);
    // Offset and size are filled in here; throws FormatError for a repeated path.
    void Add(BundleEntry entry, std::vector<std::uint8_t> data);

    // Its lookups work after Check or Finish.
    const BundleTable& Table() const { return table_; }
    std::uint64_t FileSize() const;

    // Places the assets and reads the table back with the reader's rules; throws FormatError naming
    // the asset when it would not open.
    void Check();
    // Hands the whole file to sink in order, after Check (so nothing reaches the sink on an error).
    void Finish(const Sink& sink);
    std::vector<std::uint8_t> Finish();

  private:
    std::vector<std::uint8_t> Place(std::uint64_t& fileEnd);

    BundleTable table_;
    std::vector<std::vector<std::uint8_t>> data_;
    std::unordered_set<std::string> paths_;
};

}  // namespace rf::core
