// glimmora-cli productkey: the product keys the installer writes, for staging and scripts.
#include "cli/CliCommand.h"
#include "common/Paths.h"
#include "common/SystemSettings.h"

#include <QTextStream>

namespace {

int Run(TCliContext& c)
{
    if (c.Args.size() < 2)
        throw TCliError{"usage: productkey write NAME FOLDER | read NAME | delete NAME", 2};
    const QString verb = c.Args.at(0), name = c.Args.at(1);
    // A name that is not one key below the maker's key would reach another key (every
    // product's, for "/"): refused before anything is read or changed.
    if (const TResult valid = CheckProductKeyName(name); !valid)
        throw TCliError{valid.Text(), 2};
    if (verb == "write" && c.Args.size() == 3) {
        if (const TResult written = WriteProductKey(name, c.Args.at(2)); !written)
            throw TCliError{written.Text()};
        *c.Out << "product key " << name << " written, Path=" << c.Args.at(2) << "\n";
        return 0;
    }
    if (verb == "read") {
        if (!ProductKeyExists(name))
            throw TCliError{"no product key " + name};
        *c.Out << ReadInstallPath(name) << "\n";
        return 0;
    }
    if (verb == "delete") {
        DeleteProductKey(name);
        // The registry as it is now says whether the change was written.
        if (ProductKeyExists(name))
            throw TCliError{"product key " + name + " was not deleted: the registry cannot be written"};
        return 0;
    }
    throw TCliError{"usage: productkey write NAME FOLDER | read NAME | delete NAME", 2};
}

const TCliCommand command("productkey",
                          "  productkey write NAME FOLDER | read NAME | delete NAME\n"
                          "      the suite's product key SOFTWARE\\Orvan Software\\NAME",
                          Run);

} // namespace
