// The front end's lint: ESLint's recommended rules, typescript-eslint's strict and stylistic rules
// with the types of tsconfig.json, React's rules of hooks, and the floors of web/src
// (importFloors.js): no import runs up a floor or round a circle.
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';
import floors from './importFloors.js';

export default defineConfig(
  { ignores: ['dist/', 'node_modules/'] },
  {
    files: ['src/**/*.{ts,tsx}'],
    extends: [
      js.configs.recommended,
      tseslint.configs.strictTypeChecked,
      tseslint.configs.stylisticTypeChecked,
    ],
    plugins: { 'react-hooks': reactHooks, floors },
    languageOptions: {
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      // The rules of hooks themselves. The plugin's React Compiler checks are left out: nothing
      // here is compiled by it.
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      'floors/downward': 'error',
      'floors/no-circle': 'error',
      // Callbacks are properties, so that passing one on never loses a `this`.
      '@typescript-eslint/method-signature-style': ['error', 'property'],
      // `() => setShown(null)` is the way a handler is written.
      '@typescript-eslint/no-confusing-void-expression': ['error', { ignoreArrowShorthand: true }],
      // Page numbers and counts are shown in texts.
      '@typescript-eslint/restrict-template-expressions': ['error', { allowNumber: true }],
      // `const { dropped, ...kept } = value` leaves a member out on purpose.
      '@typescript-eslint/no-unused-vars': ['error', { ignoreRestSiblings: true }],
    },
  },
  {
    // Tests: `list[0]!` says the test fails when the element is missing, which it then does; fakes
    // of asynchronous parts are async functions that need not wait, and stubs that do nothing.
    files: ['src/**/*.test.ts'],
    rules: {
      '@typescript-eslint/no-non-null-assertion': 'off',
      '@typescript-eslint/require-await': 'off',
      '@typescript-eslint/no-empty-function': 'off',
    },
  },
);
