// Registration of the internal calls of the script GUI style classes.
#pragma once

void ExportGUIStyleBindings();
