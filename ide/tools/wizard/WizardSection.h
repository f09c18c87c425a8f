// Where a generator's text goes in the new project's files.
#pragma once

namespace zul {

// Section 1 the header after its first line, 2 the source before main, 3 the body of main.
enum class WizardSection { Header = 1, BeforeMain = 2, InMain = 3 };

}  // namespace zul
