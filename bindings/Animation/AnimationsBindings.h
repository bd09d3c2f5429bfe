// Registration of the internal calls of the script animation classes.
#pragma once

void ExportAnimations();
