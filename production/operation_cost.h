// Costs of work steps. A plain step costs its main, auxiliary and share of
// set-up time at the hourly rate; a typical step takes its main time from its
// formula in p1 and p2, evaluated in one parameter table of the program.
#pragma once

class COperation;
class COperationTemplate;
class CTableParams;

// The program's table of the typical steps' parameters: "p1" and "p2", each
// made with expression "1" and value 1 on first use. p2 stays 1.
CTableParams& OperationTemplateParams();

// p1 := value, the table's "p1" set to the value ("%6.2f") and evaluated;
// false when the table has no "p1".
bool SetTemplateP1(COperationTemplate& op, double value);

// Sets op.m_Cost for a batch of `batch` pieces at `rate` per hour; true.
// A batch of 0: "Партия запуска =0!", the cost unchanged and false.
//   plain:   (aux + main + setup / batch) * rate / 60
//   typical: (formula(p1) + setup / batch) * rate / 60 * complexity
bool ComputeOperationCost(COperation& op, int batch, double rate);
